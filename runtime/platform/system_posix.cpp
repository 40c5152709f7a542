// The SDL side's system parts on Linux and other X11 systems.
// - SDL's own SIGINT/SIGTERM handlers would turn a signal into an SDL_QUIT like any close request;
//   the card takes the signals itself.
// - The text dpi the user chose is the X resource Xft.dpi, which SDL 2.26 does not read.
// - Without a sound card SDL still picks ALSA, whose library prints "ALSA lib ..." lines on stderr
//   when the device fails to open; its error handler is replaced by a silent one first.
// - A new page of memory costs a fault when first written, and a fault is dear on a virtual
//   machine (measured at 11.7 us a page on a 2-core VM, against 0.9 us a page for one populating
//   call). Until the first picture glibc keeps freed memory for the next blocks, large ones too,
//   instead of giving each back and faulting it in again (the picture decoder's planes become the
//   sprite's pixels and the texture page); then it gives back what is free.
#include <SDL.h>
#include <SDL_syswm.h>
#include <dlfcn.h>
#if defined(__GLIBC__)
#include <malloc.h>
#include <sys/mman.h>
#endif
#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xresource.h>
#endif

#include <csignal>
#include <cstdint>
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

// fontconfig's state, loaded ahead once the display is up (while SDL makes the window and the
// renderer, which keeps one core busy) and let go once a face is found.
Fontconfig fontconfig;

#if defined(__GLIBC__)
// Blocks up to this size come from the heap during the start-up and after it (glibc's own rule
// would move its threshold up the same way after the first large block is freed).
constexpr int startup_mmap_threshold = 32 << 20;
// Free memory at the heap's top is kept up to this size during the start-up, and up to glibc's
// default after it.
constexpr int startup_trim_threshold = 64 << 20;
constexpr int default_trim_threshold = 128 << 10;
#endif

extern "C" void alsa_quiet(const char*, int, const char*, int, const char*, ...) {}

}  // namespace

void start() {
  // Without a display SDL would fall back to its invisible offscreen driver, and probing Wayland
  // where none runs prints to stderr; so name the real drivers unless the user chose one.
  if (SDL_GetHint(SDL_HINT_VIDEODRIVER) == nullptr) {
    SDL_SetHint(SDL_HINT_VIDEODRIVER, std::getenv("WAYLAND_DISPLAY") ? "x11,wayland,kmsdrm" : "x11,kmsdrm");
  }
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
#if defined(__GLIBC__)
  mallopt(M_MMAP_THRESHOLD, startup_mmap_threshold);
  mallopt(M_TRIM_THRESHOLD, startup_trim_threshold);
#endif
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
  fontconfig.load_ahead();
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

// The card's pictures are made next. Their decoding (the 800 x 600 picture's planes at 4 bytes a
// sample and the decoder's working blocks), their pixels and their texture page come from these
// bytes of heap, populated in one call instead of a fault a page. Measured beside the start-up
// without it: 12 MB shortened the own work from 146 to 110 ms without raising the peak
// resident size; 16 MB was no faster and raised the peak by 4 MB.
void renderer_created() {
#if defined(__GLIBC__) && defined(MADV_POPULATE_WRITE)
  constexpr std::size_t bytes = 12 << 20;
  if (void* block = std::malloc(bytes)) {
    const auto start = (reinterpret_cast<std::uintptr_t>(block) + 4095) & ~std::uintptr_t{4095};
    const auto end = (reinterpret_cast<std::uintptr_t>(block) + bytes) & ~std::uintptr_t{4095};
    madvise(reinterpret_cast<void*>(start), end - start, MADV_POPULATE_WRITE);
    std::free(block);
  }
#endif
}

void started_up() {
#if defined(__GLIBC__)
  mallopt(M_TRIM_THRESHOLD, default_trim_threshold);
  malloc_trim(0);
#endif
}

// A card asks for its one family while it starts; fontconfig's configuration and font list go
// once the face is found.
bool font_find(const std::string& family, FontFace& face) {
  const bool found = fontconfig.find(family, face);
  fontconfig.release();
  return found;
}

}  // namespace platform::system
