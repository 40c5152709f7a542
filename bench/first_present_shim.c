/* Preloaded into a program under measurement: at its first SDL_RenderPresent it presents, prints
 * the wall clock (CLOCK_REALTIME, ns) on stdout and ends the process. The caller takes the time
 * before starting the program, so the difference covers exec, loading and start-up.
 * Usage: LD_PRELOAD=libfirst_present_shim.so <program> */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdio.h>
#include <time.h>
#include <unistd.h>

void SDL_RenderPresent(void* renderer) {
  void (*real)(void*) = (void (*)(void*))dlsym(RTLD_NEXT, "SDL_RenderPresent");
  if (real) real(renderer);
  struct timespec t;
  clock_gettime(CLOCK_REALTIME, &t);
  printf("%lld\n", (long long)t.tv_sec * 1000000000LL + t.tv_nsec);
  fflush(stdout);
  _exit(0);
}
