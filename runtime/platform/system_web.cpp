// The system's part on the web page (emscripten, SDL 2.26 built from Debian's source). The page
// has no signals and no system fonts: an end request comes from the page itself (full screen
// left), and the fonts are the carried faces. The window is the page's canvas, sized in device
// pixels to fill the browser's window, and full screen is the page's to ask for (only a person's
// gesture may). The card sees a display in card pixels: one is devicePixelRatio device pixels
// (a CSS pixel), so the card shows as on a desktop of the window's CSS size, and fewer where
// that window cannot hold the card's picture, its words and its banner apart (a phone, a window
// lower than 840 CSS pixels); the renderer scales each quad.
// When the browser's window changes (resized, a phone turned) the canvas and the card's screen
// follow at the next dispatch (see screen_resized).
// The renderer is OpenGL ES 2 on WebGL, presented when the browser's animation frame ends, so
// the browser paces it; SDL's WebAudio output pulls on the page's one thread, so the
// program starts no threads. The page's controls (the entry point, app/web_main.cpp, calls them)
// hold back the sound until the person opens the card and pause it while the tab is hidden. The
// browser may take the WebGL context away and give it back: that is the render device lost and
// then restorable, and the SDL side makes its renderer and every picture again.
// Compiled with SNOWCARD_PCM_TAP (the pages the tests drive), the PCM the card pulls is also
// handed to the page's snowcardPcmTap, between the card's pull and WebAudio's conversion.
#include <SDL.h>
#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>

#include "runtime/platform/embedded_font.h"
#include "runtime/platform/system.h"

namespace platform::system {

namespace {

// A CSS pixel is 1/96 inch, and so is a card pixel; the fonts are rasterised at the render
// scale, in device pixels (see font_load).
constexpr double css_pixels_per_inch = 96.0;
// The smallest screen, in card pixels, the card is laid out on: the picture's width, and the
// height at which the banner (its top 120 above the bottom edge) lies below the words (their
// bottom 300 below the middle), so that it covers neither them nor the picture.
constexpr double least_width = 800.0;
constexpr double least_height = 840.0;

// The browser's window in device pixels and in card pixels, and the device pixels a card pixel
// takes: devicePixelRatio, less where the window is smaller than that least screen in CSS pixels.
struct Layout {
  int device_width = 0;
  int device_height = 0;
  int card_width = 0;
  int card_height = 0;
  double scale = 1.0;
};

Layout layout() {
  const double ratio = emscripten_get_device_pixel_ratio();
  const double width = EM_ASM_DOUBLE({ return window.innerWidth; });
  const double height = EM_ASM_DOUBLE({ return window.innerHeight; });
  Layout out;
  out.device_width = static_cast<int>(width * ratio + 0.5);
  out.device_height = static_cast<int>(height * ratio + 0.5);
  if (width <= 0.0 || height <= 0.0) return out;
  const double shrink = std::min({1.0, width / least_width, height / least_height});
  out.card_width = static_cast<int>(width / shrink + 0.5);
  out.card_height = static_cast<int>(height / shrink + 0.5);
  out.scale = ratio * shrink;
  return out;
}

// What the page has asked for, the sound output it pauses, its graphics context, and the layout
// the canvas was last sized for.
struct Page {
  Layout sized;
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

// The page's one display is the browser's window, in card pixels.
std::vector<DisplayMode> displays() {
  const Layout now = layout();
  return {{now.card_width, now.card_height, 24, 4, 0}};
}

// The canvas is sized in device pixels here, the page's style stretches it over the browser's
// window (CSS pixels), and the renderer draws the card's pixels render_scale() device pixels large.
std::uint32_t window_flags() { return 0; }
void window_created(SDL_Window*) {}
bool full_screen_enter(SDL_Window* window) {
  const Layout now = layout();
  if (now.device_width > 0 && now.device_height > 0) SDL_SetWindowSize(window, now.device_width, now.device_height);
  page.sized = now;
  return true;
}

// Compared at every dispatch, which catches a new pixel ratio too (a window moved to another
// screen, the page zoomed), where no resize event need come. A window with no size (being
// hidden) keeps the canvas as it is. SDL_SetWindowSize sizes the canvas in device pixels and
// sends SDL_WINDOWEVENT_SIZE_CHANGED, on which SDL's renderer takes the canvas's new size as its
// viewport.
bool screen_resized(SDL_Window* window) {
  const Layout now = layout();
  if (now.device_width <= 0 || now.device_height <= 0 || now.card_width <= 0 || now.card_height <= 0) return false;
  const Layout& was = page.sized;
  if (now.device_width == was.device_width && now.device_height == was.device_height &&
      now.card_width == was.card_width && now.card_height == was.card_height && now.scale == was.scale) {
    return false;
  }
  SDL_SetWindowSize(window, now.device_width, now.device_height);
  page.sized = now;
  return true;
}
double render_scale() { return layout().scale; }
// SDL would give the screen's title to the document, over the page's own.
bool window_titled() { return false; }
// The browser paces the frames; asking SDL for vsync would ask for a main loop not yet running.
bool compositor_offered() { return false; }
bool graphics_device_absent() { return false; }

bool renderer_vsync() { return false; }
void renderer_created(std::size_t) {}
void started_up() {}
double text_dpi(SDL_Window*) { return css_pixels_per_inch; }
bool font_find(const std::string& family, FontFace& face) {
  return embedded_face_for(family, face);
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

// The slot is the page's element #snowcard-slot (runtime/platform/web_page.html), whose text a
// maker writes. A character beyond one byte is passed as 255, which no slot text holds, so that
// the text is refused rather than read as another.
std::string page_card_text() {
  const int length = EM_ASM_INT({
    var slot = document.getElementById('snowcard-slot');
    return slot ? slot.textContent.length : 0;
  });
  std::string text(static_cast<std::size_t>(std::max(length, 0)), '\0');
  if (!text.empty()) {
    EM_ASM({
      var slot = document.getElementById('snowcard-slot').textContent;
      for (var i = 0; i < $1; i++) HEAPU8[$0 + i] = Math.min(slot.charCodeAt(i), 255);
    }, text.data(), text.size());
  }
  return text;
}

}  // namespace platform::system
