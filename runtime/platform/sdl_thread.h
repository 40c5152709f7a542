// Threads made by SDL, for both sides of the seam. SDL keeps state of its own for each thread that
// calls it (the text of its last error, which the BMP decoder sets on a damaged file) and lets it
// go when a thread it made ends; for a thread it did not make that state is never freed.
#pragma once

#include <cstddef>

#include "runtime/platform/platform.h"

namespace platform {

// A thread running entry(user) with a stack of `stack_bytes` (a size the system refuses leaves its
// default) and `name`; null when none starts.
Thread* sdl_thread_start(ThreadEntry entry, void* user, std::size_t stack_bytes, const char* name);
// Waits for the thread to end and lets it go.
void sdl_thread_join(Thread* thread);

}  // namespace platform
