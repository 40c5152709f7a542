/* Preloaded into the card to measure its frames per second with no pacing: every sleep of the
 * main thread returns at once (other threads, the music's, sleep as usual). It counts the
 * presents (SDL_RenderPresent, or SDL_UpdateWindowSurfaceRects where the compositor draws) and, when the process ends, prints on stderr the frames per second between the first
 * and the last present: "unpaced: <frames> frames, <fps> fps".
 * Usage: LD_PRELOAD=libunpaced_shim.so <program> */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdio.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

static long long presents;
static struct timespec first, last;

static int on_main_thread(void) { return syscall(SYS_gettid) == getpid(); }

int nanosleep(const struct timespec* want, struct timespec* left) {
  if (on_main_thread()) return 0;
  int (*real)(const struct timespec*, struct timespec*) =
      (int (*)(const struct timespec*, struct timespec*))dlsym(RTLD_NEXT, "nanosleep");
  return real(want, left);
}

int clock_nanosleep(clockid_t clock, int flags, const struct timespec* want, struct timespec* left) {
  if (on_main_thread()) return 0;
  int (*real)(clockid_t, int, const struct timespec*, struct timespec*) =
      (int (*)(clockid_t, int, const struct timespec*, struct timespec*))dlsym(RTLD_NEXT, "clock_nanosleep");
  return real(clock, flags, want, left);
}

static void presented(void) {
  clock_gettime(CLOCK_MONOTONIC, presents == 0 ? &first : &last);
  ++presents;
}

void SDL_RenderPresent(void* renderer) {
  void (*real)(void*) = (void (*)(void*))dlsym(RTLD_NEXT, "SDL_RenderPresent");
  if (real) real(renderer);
  presented();
}

int SDL_UpdateWindowSurfaceRects(void* window, const void* rects, int count) {
  int (*real)(void*, const void*, int) = (int (*)(void*, const void*, int))dlsym(RTLD_NEXT, "SDL_UpdateWindowSurfaceRects");
  const int result = real ? real(window, rects, count) : -1;
  presented();
  return result;
}

__attribute__((destructor)) static void report(void) {
  if (presents < 2) return;
  const double seconds = (double)(last.tv_sec - first.tv_sec) + (double)(last.tv_nsec - first.tv_nsec) / 1e9;
  fprintf(stderr, "unpaced: %lld frames, %.1f fps\n", presents, (double)(presents - 1) / seconds);
}
