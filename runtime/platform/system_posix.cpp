// The SDL side's system parts on Linux and other X11 systems.
// - SDL's own SIGINT/SIGTERM handlers would turn a signal into an SDL_QUIT like any close request;
//   the card takes the signals itself.
// - A write to the X server's socket just after the server went away would end the card with
//   SIGPIPE; with the signal ignored the write fails, Xlib finds the connection lost and the card
//   ends as it does whenever the server goes (on_x_connection_lost).
// - Xlib's default handler for an X protocol error (a request the server refused: a window icon
//   property too long for it, BadLength; a GLX request it could not meet, BadValue) prints the
//   error and exits with 1. The card's handler says which request failed under the diagnostic
//   channel and returns, so the card goes on: each of its steps already copes with a refusal.
// - The text dpi the user chose is the X resource Xft.dpi, which SDL 2.26 does not read.
// - Without a sound card SDL still picks ALSA, whose library prints "ALSA lib ..." lines on stderr
//   when the device fails to open; its error handler is replaced by a silent one first.
// - The heap during the start-up is kept for the pictures and populated ahead (startup_heap.h);
//   once the first picture is drawn, what is free goes back, and so do the pages of the libraries
//   only the start-up used.
// - The displays are SDL's desktop modes; full screen is SDL's full-screen desktop mode; the
//   renderer may wait for the retrace; the program may start threads.
#include <SDL.h>
#include <SDL_syswm.h>
#include <dlfcn.h>
#include <unistd.h>
#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xresource.h>
#endif

#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "runtime/log.h"
#include "runtime/platform/font_fontconfig.h"
#include "runtime/platform/startup_heap.h"
#include "runtime/platform/system.h"

namespace platform::system {
namespace {

volatile std::sig_atomic_t terminate_signalled = 0;
struct sigaction previous_int {};
struct sigaction previous_term {};
struct sigaction previous_pipe {};

extern "C" void on_terminate_signal(int) { terminate_signalled = 1; }

#if defined(SDL_VIDEO_DRIVER_X11)
// The X server went away (killed, or the session ended). Xlib allows no way back: its handler must
// not return, and Xlib's own prints a line and exits with 1. Nothing is left to show or release on
// a display that is gone, so the card ends here at once, silently and with 0; the system takes
// back the process's memory, sound device and threads.
extern "C" int on_x_connection_lost(Display*) { std::_Exit(0); }

// An X request the server refused. Xlib lets the handler return (the request simply failed) and
// forbids it only new requests: the error's text comes from Xlib's own table, not the server.
extern "C" int on_x_error(Display* display, XErrorEvent* error) {
  char text[128] = {};
  XGetErrorText(display, error->error_code, text, sizeof text);
  log_failure("x11: the X server refused a request", std::string(text) + " (request " +
                                                         std::to_string(error->request_code) + "." +
                                                         std::to_string(error->minor_code) + ")");
  return 0;
}
#endif

// fontconfig's state, loaded ahead once the display is up (while SDL makes the window and the
// renderer, which keeps one core busy) and let go once a face is found.
Fontconfig fontconfig;

StartupHeap startup_heap;

extern "C" void alsa_quiet(const char*, int, const char*, int, const char*, ...) {}

}  // namespace

void start() {
  // Without a display SDL would fall back to its invisible offscreen driver, and probing Wayland
  // where none runs prints to stderr; so name the real drivers unless the user chose one.
  if (SDL_GetHint(SDL_HINT_VIDEODRIVER) == nullptr) {
    SDL_SetHint(SDL_HINT_VIDEODRIVER, std::getenv("WAYLAND_DISPLAY") ? "x11,wayland,kmsdrm" : "x11,kmsdrm");
  }
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  startup_heap.begin();
  struct sigaction sa {};
  sa.sa_handler = on_terminate_signal;
  sigemptyset(&sa.sa_mask);
  sigaction(SIGINT, &sa, &previous_int);
  sigaction(SIGTERM, &sa, &previous_term);
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGPIPE, &ignore, &previous_pipe);
}

void stop() {
  fontconfig.release();
  sigaction(SIGINT, &previous_int, nullptr);
  sigaction(SIGTERM, &previous_term, nullptr);
  sigaction(SIGPIPE, &previous_pipe, nullptr);
}

bool terminate_requested() { return terminate_signalled != 0; }

void video_started() {
#if defined(SDL_VIDEO_DRIVER_X11)
  XSetIOErrorHandler(on_x_connection_lost);
  XSetErrorHandler(on_x_error);
#endif
  fontconfig.load_ahead();
}

std::vector<DisplayMode> displays() { return desktop_displays(); }

// High-dpi: on a scaled Wayland desktop the renderer then draws in physical pixels.
std::uint32_t window_flags() { return SDL_WINDOW_ALLOW_HIGHDPI; }

void window_created(SDL_Window*) {}

bool full_screen_enter(SDL_Window* window) {
  return SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN_DESKTOP) == 0;
}

bool compositor_offered() { return true; }

// A GPU's driver shows as a DRM node (Mesa's drivers, and NVIDIA's with its DRM module) or as
// NVIDIA's own device; without either, OpenGL is Mesa's software rasteriser. Asking the files
// costs nothing, where asking OpenGL itself would load Mesa into the card.
bool graphics_device_absent() {
  for (const char* node : {"/dev/dri", "/dev/nvidia0", "/dev/nvidiactl"}) {
    if (access(node, F_OK) == 0) return false;
  }
  return true;
}

bool renderer_vsync() { return true; }

bool threads_available() { return true; }

// SDL loads libasound itself; the same library loaded here first shares its error handler. Where
// there is no libasound there is nothing to silence. The library stays loaded for the run.
void audio_starting() {
  void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_GLOBAL);
  if (alsa == nullptr) return;
  using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
  using SetHandler = int (*)(Handler);
  if (auto set = reinterpret_cast<SetHandler>(dlsym(alsa, "snd_lib_error_set_handler"))) set(alsa_quiet);
}

// The X server's Xft.dpi resource, as the X connection saw it when it was opened; 0 when there
// is none (or the window is not on X11).
double text_dpi(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
  if (window == nullptr) return 0.0;
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return 0.0;
  const char* resources = XResourceManagerString(info.info.x11.display);
  if (resources == nullptr) return 0.0;
  XrmInitialize();
  const XrmDatabase db = XrmGetStringDatabase(resources);
  if (db == nullptr) return 0.0;
  double dpi = 0.0;
  char* type = nullptr;
  XrmValue value{};
  if (XrmGetResource(db, "Xft.dpi", "Xft.Dpi", &type, &value) && value.addr != nullptr) {
    dpi = std::strtod(value.addr, nullptr);
  }
  XrmDestroyDatabase(db);
  return dpi > 0.0 && dpi < 10000.0 ? dpi : 0.0;
#else
  (void)window;
  return 0.0;
#endif
}

// The card's pictures are made next: their heap is populated in one call instead of a fault a page.
void renderer_created(std::size_t picture_bytes) {
  const long page_size = sysconf(_SC_PAGESIZE);
  if (page_size > 0) startup_heap.populate(picture_bytes, static_cast<std::size_t>(page_size));
}

// The libraries only the start-up uses: the picture decoders, and the font lookup, its XML parser
// and the rasteriser (the desktop's screen never takes a new scale, so the words are made once).
constexpr std::string_view startup_libraries[] = {"libopenjp2.so", "libpng16.so", "libfontconfig.so", "libexpat.so",
                                                  "libfreetype.so"};

void started_up() {
  startup_heap.end();
  libraries_let_go(startup_libraries);
}

// A card asks for its one family while it starts; fontconfig's configuration and font list go
// once the face is found.
bool font_find(const std::string& family, FontFace& face) {
  const bool found = fontconfig.find(family, face);
  fontconfig.release();
  return found;
}

}  // namespace platform::system
