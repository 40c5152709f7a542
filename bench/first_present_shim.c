/* Preloaded into a program under measurement. It prints on stdout one line when SDL_CreateRenderer
 * (or, where the card draws with its compositor, the first SDL_GetWindowSurface) has returned and
 * one after the first SDL_RenderPresent (or SDL_UpdateWindowSurfaceRects), at which point it ends
 * the process; each
 * line holds the wall clock (CLOCK_REALTIME, ns), the CPU time of the whole process (ns) and its
 * minor page faults so far. The caller takes the time before starting the program, so the last
 * wall clock less that time covers exec, loading and start-up; the last line less the first is
 * the program's own work between a ready renderer and its first picture.
 * Usage: LD_PRELOAD=libfirst_present_shim.so <program> */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdio.h>
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

static long long ns(clockid_t clock) {
  struct timespec t;
  clock_gettime(clock, &t);
  return (long long)t.tv_sec * 1000000000LL + t.tv_nsec;
}

static void stamp(void) {
  struct rusage u;
  getrusage(RUSAGE_SELF, &u);
  printf("%lld %lld %ld\n", ns(CLOCK_REALTIME), ns(CLOCK_PROCESS_CPUTIME_ID), u.ru_minflt);
}

void* SDL_CreateRenderer(void* window, int index, unsigned flags) {
  void* (*real)(void*, int, unsigned) = (void* (*)(void*, int, unsigned))dlsym(RTLD_NEXT, "SDL_CreateRenderer");
  void* renderer = real ? real(window, index, flags) : NULL;
  stamp();
  return renderer;
}

void SDL_RenderPresent(void* renderer) {
  void (*real)(void*) = (void (*)(void*))dlsym(RTLD_NEXT, "SDL_RenderPresent");
  if (real) real(renderer);
  stamp();
  fflush(stdout);
  _exit(0);
}

void* SDL_GetWindowSurface(void* window) {
  static int stamped;
  void* (*real)(void*) = (void* (*)(void*))dlsym(RTLD_NEXT, "SDL_GetWindowSurface");
  void* surface = real ? real(window) : NULL;
  if (!stamped) stamp();
  stamped = 1;
  return surface;
}

int SDL_UpdateWindowSurfaceRects(void* window, const void* rects, int count) {
  int (*real)(void*, const void*, int) = (int (*)(void*, const void*, int))dlsym(RTLD_NEXT, "SDL_UpdateWindowSurfaceRects");
  if (real) real(window, rects, count);
  stamp();
  fflush(stdout);
  _exit(0);
}
