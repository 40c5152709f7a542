/* Preloaded into a program run under callgrind to count the instructions of its own work between
 * a ready renderer and its first picture: collection starts when SDL_CreateRenderer has returned
 * and stops, with the counts written out, after the first SDL_RenderPresent, which ends the
 * process. The count does not move with the machine's load, unlike the wall time.
 * Usage: valgrind --tool=callgrind --collect-atstart=no --callgrind-out-file=<file> \
 *          env LD_PRELOAD=libown_work_shim.so <program>   (see bench/own_work.sh) */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <unistd.h>
#include <valgrind/callgrind.h>

void* SDL_CreateRenderer(void* window, int index, unsigned flags) {
  void* (*real)(void*, int, unsigned) = (void* (*)(void*, int, unsigned))dlsym(RTLD_NEXT, "SDL_CreateRenderer");
  void* renderer = real ? real(window, index, flags) : NULL;
  CALLGRIND_ZERO_STATS;
  CALLGRIND_TOGGLE_COLLECT;
  return renderer;
}

void SDL_RenderPresent(void* renderer) {
  void (*real)(void*) = (void (*)(void*))dlsym(RTLD_NEXT, "SDL_RenderPresent");
  if (real) real(renderer);
  CALLGRIND_TOGGLE_COLLECT;
  CALLGRIND_DUMP_STATS_AT("first present");
  _exit(0);
}
