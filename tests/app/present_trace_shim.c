/* Preloaded into the card under an Xvfb test: after every SDL_RenderPresent (or, where the card
 * draws with its compositor, every SDL_UpdateWindowSurfaceRects) it adds one line to the file named
 * by PRESENT_TRACE, the system's monotonic time in microseconds, so that a test script waits for the
 * first picture, or for a number of frames, instead of a fixed time, and can tell how long the
 * pictures took. Without PRESENT_TRACE it only presents.
 * With PRESENT_HOLD=<n> as well, the card stops itself (SIGSTOP) when it comes to present the
 * picture after the n-th, before that present: the screen keeps picture n (its requests went out
 * to the X server with the event pump of the next pass) until the test sends SIGCONT.
 * Usage: LD_PRELOAD=libpresent_trace_shim.so PRESENT_TRACE=<file> [PRESENT_HOLD=<n>] <program> */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

typedef int (*Push)(void* window, const void* rects, int count);

/* One present: held before it when PRESENT_HOLD says so, traced after it. */
static int presented_through(void (*present)(void*), Push push, void* target, const void* rects, int count) {
  static int trace = -2;
  static long hold = -2, presented = 0;
  int result = 0;
  if (hold == -2) {
    const char* text = getenv("PRESENT_HOLD");
    hold = text ? strtol(text, 0, 10) : -1;
  }
  if (presented == hold) raise(SIGSTOP);
  if (present) present(target);
  if (push) result = push(target, rects, count);
  ++presented;
  if (trace == -2) {
    const char* path = getenv("PRESENT_TRACE");
    trace = path ? open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644) : -1;
  }
  if (trace >= 0) {
    struct timespec now;
    char line[32];
    clock_gettime(CLOCK_MONOTONIC, &now);
    const int length = snprintf(line, sizeof line, "%lld\n", (long long)now.tv_sec * 1000000 + now.tv_nsec / 1000);
    if (length <= 0 || write(trace, line, (size_t)length) != length) trace = -1;
  }
  return result;
}

void SDL_RenderPresent(void* renderer) {
  static void (*real)(void*) = 0;
  if (!real) real = (void (*)(void*))dlsym(RTLD_NEXT, "SDL_RenderPresent");
  presented_through(real, 0, renderer, 0, 0);
}

int SDL_UpdateWindowSurfaceRects(void* window, const void* rects, int count) {
  static Push real = 0;
  if (!real) real = (Push)dlsym(RTLD_NEXT, "SDL_UpdateWindowSurfaceRects");
  return presented_through(0, real, window, rects, count);
}
