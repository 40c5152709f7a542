// Threads made and joined through SDL, so that SDL frees its own state for each of them.
#include "runtime/platform/sdl_thread.h"

#include <SDL.h>

namespace platform {

Thread* sdl_thread_start(ThreadEntry entry, void* user, std::size_t stack_bytes, const char* name) {
  return reinterpret_cast<Thread*>(SDL_CreateThreadWithStackSize(entry, name, stack_bytes, user));
}

// The entry's return value is dropped; a null thread is ignored.
void sdl_thread_join(Thread* thread) { SDL_WaitThread(reinterpret_cast<SDL_Thread*>(thread), nullptr); }

}  // namespace platform
