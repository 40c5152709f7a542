// The platform seam: the short, fixed list of primitives the runtime needs from the system.
// Two sides implement it: the real one on SDL2 (sdl_platform.cpp) and a headless one for tests
// (headless_platform.cpp). Everything above this file is portable and never includes SDL.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace platform {

// The current mode of one display. `format_bits` is the bits of colour the system names for the
// format (24 for the usual 32-bit desktop), `storage_bytes` the bytes a pixel takes in memory
// (0 when the format is unknown).
struct DisplayMode {
  int width = 0;
  int height = 0;
  int format_bits = 0;
  int storage_bytes = 0;
  int refresh_hz = 0;  // 0 when the system does not say
};

// What one dispatch of the window's messages brought.
struct Events {
  bool activation_changed = false;  // focus lost or regained, minimised or restored
  bool active = false;              // the last activation state seen, when it changed
  bool terminate = false;           // SIGINT or SIGTERM arrived
  bool close_requested = false;     // the window's close button or Alt+F4: the card ignores it
  // The screen took a new size or render scale (a page's window resized, a phone turned; a
  // desktop's screen never does): screen_size and render_scale give the new ones from now on, and
  // what was drawn for the old screen is not shown.
  bool screen_changed = false;
};

enum class DeviceState { usable, lost, restorable, failed };

// One textured rectangle. `texture` names a picture given to texture_set. The box (x, y, w, h)
// is unrotated; `angle` turns it clockwise in degrees about its centre. Keyed quads blend each
// pixel by alpha * intensity / 255, opaque ones replace the screen and ignore alpha.
struct Quad {
  int texture = 0;
  int x = 0;
  int y = 0;
  int w = 0;
  int h = 0;
  float angle = 0.0f;
  int intensity = 255;
  bool keyed = false;
};

// Pictures cross the seam as R, G, B, A bytes, top row first, exactly width x height x 4 of them;
// a side ignores a picture whose bytes do not fit its size.
inline bool rgba_fits(std::span<const std::uint8_t> rgba, int width, int height) {
  return width > 0 && height > 0 &&
         rgba.size() == static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4;
}

// 256 key states numbered by PC set-1 scan code.
using KeyStates = std::span<std::uint8_t, 256>;

// A font face the system offers for a family: a file on disk, or bytes in memory, which may be
// LZMA-packed in the card's packer format (5 property bytes, then the raw stream) and then unpack
// to `unpacked_size` bytes. `index` is the face's number in its file; `family` the family it
// really is (it differs from the one asked for when the system substitutes).
struct FontFace {
  std::string file;
  std::vector<std::uint8_t> bytes;
  bool packed = false;
  int index = 0;
  std::string family;
  std::size_t unpacked_size = 0;
};

// The family the font service asks for when a font's own face lacks a character: a face of wide
// coverage (symbols such as stars, hearts, the snowman and check marks; other scripts) that the
// programs also carry.
inline constexpr const char* symbol_font_family = "DejaVu Sans";

// Pulls `bytes` bytes of 16-bit stereo 44100 Hz PCM into `out`; runs on the audio thread.
using AudioCallback = void (*)(void* user, std::uint8_t* out, int bytes);

// The body of a thread the program starts; the thread ends when it returns.
using ThreadEntry = int (*)(void* user);
// A thread a side started, as that side knows it; the program only hands it back to thread_join.
struct Thread;

class Platform {
 public:
  virtual ~Platform() = default;

  // The displays attached to the desktop, primary first; empty when none can be queried.
  virtual std::vector<DisplayMode> displays() = 0;

  // The hidden 1 x 1 borderless window that becomes the screen; true when it exists.
  virtual bool window_create() = 0;
  virtual void window_destroy() = 0;
  virtual void window_set_icon(std::span<const std::uint8_t> rgba, int width, int height) = 0;

  // Full-screen at the desktop's size with a renderer. Returns "" on success, else why not.
  virtual std::string screen_begin(int width, int height, const std::string& title, bool vsync) = 0;
  virtual void screen_end() = 0;
  virtual void cursor_show(bool shown) = 0;
  // The begun screen's size in pixels as the renderer draws it (its output size, which on a
  // scaled desktop is larger than the window's size in logical units), over the render scale;
  // 0 x 0 without a screen.
  virtual void screen_size(int& width, int& height) = 0;
  // The device's pixels per screen pixel, 1 on the desktop systems. A page lays the screen out in
  // pixels of another size (larger on a high-density screen, smaller in a window that cannot hold
  // the card's picture): screen_size, displays and every quad are in screen pixels, which the
  // side draws this many device pixels large, pictures scaled smoothly. Changes while a screen is
  // begun only with a dispatch that reports screen_changed.
  virtual double render_scale() = 0;
  // The desktop's logical text resolution in dots per inch, per screen pixel: what the user set
  // for text, not the monitor's physical density. 96 where the system says nothing.
  virtual double text_dpi() = 0;
  // The face the system offers for `family` (its closest substitute when the family is missing),
  // regular weight, upright; false when it has none at all.
  virtual bool font_find(const std::string& family, FontFace& face) = 0;

  // Dispatches the window's waiting messages.
  virtual Events events_dispatch() = 0;
  // Fills 256 key states numbered by PC set-1 scan code; false (and all zero) without the
  // keyboard focus.
  virtual bool keys_read(KeyStates state) = 0;

  virtual DeviceState device_state() = 0;
  // Re-creates the render device; every texture must be given again afterwards.
  virtual bool device_reset() = 0;

  // Gives (or replaces) picture `texture`: width x height pixels of R, G, B, A bytes, top row first.
  // False when the picture's bytes do not fit it, or the device has no room or no memory for it (a
  // picture that was there is gone then).
  virtual bool texture_set(int texture, int width, int height, std::span<const std::uint8_t> rgba) = 0;
  virtual void texture_release(int texture) = 0;

  virtual void clear(std::uint8_t red, std::uint8_t green, std::uint8_t blue) = 0;
  virtual void draw(const Quad& quad) = 0;
  // Shows the picture; waits for the retrace (or its stand-in) when the screen was begun with
  // vsync. A lost device shows in device_state, not here.
  virtual void present() = 0;
  // When the last present's picture reached the screen, in microseconds on a steady clock of the
  // side's own: the retrace it waited for, as near as the side can tell. The frame loop's clock
  // counts in it. A side that knows nothing nearer gives the moment it is asked (the default).
  virtual std::int64_t presented_at_us();

  virtual bool audio_init() = 0;
  virtual bool audio_open(AudioCallback callback, void* user) = 0;
  virtual void audio_close() = 0;

  virtual void sleep_ms(int ms) = 0;
  // Starts `entry(user)` on a thread of its own named `name`, with a stack of `stack_bytes` where
  // the system honours that size (Linux gives its default stack for less than 16 KiB); null when
  // it cannot start.
  virtual Thread* thread_start(ThreadEntry entry, void* user, std::size_t stack_bytes, const char* name) = 0;
  // Waits until the thread's entry has returned; the handle is gone then.
  virtual void thread_join(Thread* thread) = 0;
  // False where the program cannot start threads of its own (a web page opened from disk): the
  // music then streams from the sound output's pull on the program's one thread.
  virtual bool threads_available() = 0;
};

// The side the runtime talks to; set once by the program (or a test) before any service starts.
Platform& current();
void install(Platform* side);

}  // namespace platform
