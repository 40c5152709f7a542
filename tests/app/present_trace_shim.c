/* Preloaded into the card under an Xvfb test: after every SDL_RenderPresent it adds one line to the
 * file named by PRESENT_TRACE, so that a test script waits for the first picture, or for a number
 * of frames, instead of a fixed time. Without PRESENT_TRACE it only presents.
 * Usage: LD_PRELOAD=libpresent_trace_shim.so PRESENT_TRACE=<file> <program> */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

void SDL_RenderPresent(void* renderer) {
  static void (*real)(void*) = 0;
  static int trace = -2;
  if (!real) real = (void (*)(void*))dlsym(RTLD_NEXT, "SDL_RenderPresent");
  if (real) real(renderer);
  if (trace == -2) {
    const char* path = getenv("PRESENT_TRACE");
    trace = path ? open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644) : -1;
  }
  if (trace >= 0 && write(trace, "p\n", 2) != 2) trace = -1;
}
