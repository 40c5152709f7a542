// The system's part on the web page (emscripten, SDL 2.26 built from Debian's source). The page
// has no signals and no system fonts: an end request comes from the page itself (full screen
// left), and the font is the carried face. The window is the page's canvas, sized in device
// pixels to fill the browser's window, and full screen is the page's to ask for (only a person's
// gesture may). The renderer is OpenGL ES 2 on WebGL, presented when the browser's animation frame
// ends, so the browser paces it; SDL's WebAudio output pulls on the page's one thread, so the
// program starts no threads. The page's controls (the entry point, app/web_main.cpp, calls them)
// hold back the sound until the person opens the card and pause it while the tab is hidden. The
// browser may take the WebGL context away and give it back: that is the render device lost and
// then restorable, and the SDL side makes its renderer and every picture again.
// Compiled with SNOWCARD_PCM_TAP (the pages the tests drive), the PCM the card pulls is also
// handed to the page's snowcardPcmTap, between the card's pull and WebAudio's conversion.
#include <SDL.h>
#include <emscripten.h>
#include <emscripten/html5.h>

#include "runtime/platform/embedded_font.h"
#include "runtime/platform/system.h"

namespace platform::system {

namespace {

// A CSS pixel is 1/96 inch; the page's text dpi follows the device's pixels per CSS pixel.
constexpr double css_pixels_per_inch = 96.0;

// What the page has asked for, the sound output it pauses, and its graphics context.
struct Page {
  bool end_requested = false;
  bool audio_allowed = true;
  std::uint32_t audio_device = 0;
  DeviceState context = DeviceState::usable;
  bool context_given_back = false;
};
Page page;

// The browser takes the canvas's WebGL context away (the GPU process restarted, a phone reclaimed
// its memory, a driver reset) and may give it back. Taken, the context is kept restorable (the
// event's default is prevented); given back, it holds nothing of the old renderer.
EM_BOOL context_lost(int, const void*, void*) {
  page.context = DeviceState::lost;
  page.context_given_back = false;
  return EM_TRUE;
}

EM_BOOL context_restored(int, const void*, void*) {
  page.context = DeviceState::restorable;
  page.context_given_back = true;
  return EM_TRUE;
}

}  // namespace

void start() {}
void stop() {}
bool terminate_requested() { return page.end_requested; }
void video_started() {}

// The page's one display is the browser's window, in device pixels.
std::vector<DisplayMode> displays() {
  const double ratio = emscripten_get_device_pixel_ratio();
  const int width = EM_ASM_INT({ return window.innerWidth; });
  const int height = EM_ASM_INT({ return window.innerHeight; });
  return {{static_cast<int>(width * ratio + 0.5), static_cast<int>(height * ratio + 0.5), 24, 4, 0}};
}

// The canvas is sized in device pixels by the card itself; the page's style stretches it over the
// browser's window.
std::uint32_t window_flags() { return 0; }
void window_created(SDL_Window*) {}
bool full_screen_enter(SDL_Window*) { return true; }
// The browser paces the frames; asking SDL for vsync would ask for a main loop not yet running.
bool renderer_vsync() { return false; }
void renderer_created(std::size_t) {}
void started_up() {}
double text_dpi(SDL_Window*) { return css_pixels_per_inch * emscripten_get_device_pixel_ratio(); }
bool font_find(const std::string&, FontFace& face) {
  embedded_font_face(face);
  return true;
}
bool threads_available() { return false; }

DeviceState device_state() { return page.context; }

bool device_given_back() {
  const bool given_back = page.context_given_back;
  page.context_given_back = false;
  return given_back;
}

// Deleting a WebGL context (SDL does it with its renderer) removes every handler the program set on
// the canvas, so each new renderer's context is watched anew.
void renderer_made() {
  if (page.context == DeviceState::restorable) page.context = DeviceState::usable;
  emscripten_set_webglcontextlost_callback("#canvas", nullptr, EM_FALSE, context_lost);
  emscripten_set_webglcontextrestored_callback("#canvas", nullptr, EM_FALSE, context_restored);
}

bool audio_allowed() { return page.audio_allowed; }
void audio_starting() {}
void audio_device_changed(std::uint32_t device) { page.audio_device = device; }

void audio_pulled(const std::uint8_t* pcm, int bytes) {
#if defined(SNOWCARD_PCM_TAP)
  EM_ASM({ if (typeof snowcardPcmTap === 'function') snowcardPcmTap(HEAPU8.slice($0, $0 + $1)); }, pcm, bytes);
#else
  (void)pcm;
  (void)bytes;
#endif
}

void audio_allow(bool allowed) { page.audio_allowed = allowed; }

void audio_pause(bool paused) {
  if (page.audio_device != 0) SDL_PauseAudioDevice(page.audio_device, paused ? 1 : 0);
}

void end_request(bool requested) { page.end_requested = requested; }

}  // namespace platform::system
