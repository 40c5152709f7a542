// The SDL side's system parts on Linux and other X11 systems.
// - SDL's own SIGINT/SIGTERM handlers would turn a signal into an SDL_QUIT like any close request;
//   the card takes the signals itself.
// - The text dpi the user chose is the X resource Xft.dpi, which SDL 2.26 does not read.
// - Without a sound card SDL still picks ALSA, whose library prints "ALSA lib ..." lines on stderr
//   when the device fails to open; its error handler is replaced by a silent one first.
#include <SDL.h>
#include <SDL_syswm.h>
#include <dlfcn.h>
#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xresource.h>
#endif

#include <csignal>
#include <cstdlib>

#include "runtime/platform/font_fontconfig.h"
#include "runtime/platform/system.h"

namespace platform::system {
namespace {

volatile std::sig_atomic_t terminate_signalled = 0;
struct sigaction previous_int {};
struct sigaction previous_term {};

extern "C" void on_terminate_signal(int) { terminate_signalled = 1; }

#if defined(SDL_VIDEO_DRIVER_X11)
// The X server went away (killed, or the session ended). Xlib allows no way back: its handler must
// not return, and Xlib's own prints a line and exits with 1. Nothing is left to show or release on
// a display that is gone, so the card ends here at once, silently and with 0; the system takes
// back the process's memory, sound device and threads.
extern "C" int on_x_connection_lost(Display*) { std::_Exit(0); }
#endif

// fontconfig's state, from the first font asked for until stop().
Fontconfig fontconfig;

extern "C" void alsa_quiet(const char*, int, const char*, int, const char*, ...) {}

}  // namespace

void start() {
  // Without a display SDL would fall back to its invisible offscreen driver, and probing Wayland
  // where none runs prints to stderr; so name the real drivers unless the user chose one.
  if (SDL_GetHint(SDL_HINT_VIDEODRIVER) == nullptr) {
    SDL_SetHint(SDL_HINT_VIDEODRIVER, std::getenv("WAYLAND_DISPLAY") ? "x11,wayland,kmsdrm" : "x11,kmsdrm");
  }
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  struct sigaction sa {};
  sa.sa_handler = on_terminate_signal;
  sigemptyset(&sa.sa_mask);
  sigaction(SIGINT, &sa, &previous_int);
  sigaction(SIGTERM, &sa, &previous_term);
}

void stop() {
  fontconfig.release();
  sigaction(SIGINT, &previous_int, nullptr);
  sigaction(SIGTERM, &previous_term, nullptr);
}

bool terminate_requested() { return terminate_signalled != 0; }

void video_started() {
#if defined(SDL_VIDEO_DRIVER_X11)
  XSetIOErrorHandler(on_x_connection_lost);
#endif
}

void window_created(SDL_Window*) {}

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

bool font_find(const std::string& family, FontFace& face) { return fontconfig.find(family, face); }

}  // namespace platform::system
