// Music: tracker modules rendered by libmodplug into a looping 204800-byte output buffer, which a
// streaming thread of its own refills one half at a time while the sound output plays it; a half
// not refilled in time is played as silence, and the music goes on where it stopped.
#pragma once

#include <cstddef>
#include <cstdint>

inline constexpr int music_buffer_bytes = 204800;  // 51200 frames of 16-bit stereo, about 1.16 s
inline constexpr int music_half_bytes = music_buffer_bytes / 2;
inline constexpr int music_poll_ms = 10;
// libmodplug mixes into static buffers and needs about 3.2 KiB of stack for a whole half;
// 64 KiB leaves room for the sanitizers and is Windows' reservation granule. Linux refuses
// anything under 16 KiB (PTHREAD_STACK_MIN).
inline constexpr std::size_t music_thread_stack_bytes = 64 * 1024;

// Applies the renderer settings (loop count -1) before any module loads.
int music_init();
// Loads the module of `length` bytes at `address` into slot `music` and opens the sound output
// for it. Non-zero on success; on failure the slot is empty.
int music_load_memory(int music, const std::uint8_t* address, int length);
// Renders the first half, starts the streaming thread (where the platform has none, the output's
// pull streams) and the output. 1 when the streaming runs.
int music_play(int music);
// Stops the output and waits for the streaming thread; the module keeps its position.
void music_stop(int music);
// While slot `music` plays: the row the renderer reached at the end of the last fill (it holds
// while the output waits in silence for a late fill); else 0.
int music_position(int music);
// Stops every slot, then releases the modules and the output.
void music_release();
