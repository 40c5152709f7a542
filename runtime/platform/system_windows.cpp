// The SDL side's system parts on Windows.
// - Termination: Ctrl+C, Ctrl+Break and closing the console the card was started from arrive as
//   console control events (on a thread of their own); the user logging off or the system shutting
//   down arrive as WM_QUERYENDSESSION / WM_ENDSESSION at the window, which SDL 2.26 leaves to
//   DefWindowProc. Both become the same request the frame loop reads. For the events after which
//   Windows ends the process (close, logoff, shutdown) the handler waits until stop() has run, so
//   that the card shuts down in order first.
// - The card is a GUI program (no console window of its own when double-clicked). Started from a
//   console with its output not redirected, it attaches to that console, so that the one line it
//   prints when no screen opens is seen there, and Ctrl+C typed there reaches it.
// - The text dpi the user chose is the system's dpi: GetDpiForSystem (Windows 10 1607 and later),
//   else the screen's LOGPIXELSY. The manifest makes the card per-monitor dpi aware, so SDL's sizes
//   are physical pixels.
#include <SDL.h>
#include <SDL_syswm.h>
#include <windows.h>

#include <atomic>
#include <cstdio>

#include "runtime/platform/system.h"

namespace platform::system {
namespace {

std::atomic<bool> terminate_asked{false};
HANDLE stopped = nullptr;  // set by stop(): the card has shut down
HWND subclassed = nullptr;
WNDPROC sdl_window_proc = nullptr;

BOOL WINAPI on_console_event(DWORD event) {
  terminate_asked = true;
  if (event == CTRL_CLOSE_EVENT || event == CTRL_LOGOFF_EVENT || event == CTRL_SHUTDOWN_EVENT) {
    // Returning lets Windows end the process; the system allows about 5 s for this.
    if (stopped != nullptr) WaitForSingleObject(stopped, 4500);
  }
  return TRUE;
}

LRESULT CALLBACK window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_QUERYENDSESSION:
      terminate_asked = true;
      return TRUE;
    case WM_ENDSESSION:
      if (wparam) terminate_asked = true;
      return 0;
    default:
      return CallWindowProcW(sdl_window_proc, window, message, wparam, lparam);
  }
}

// Standard output and error when they lead nowhere (no redirection): the parent's console, if any.
void attach_parent_console() {
  const HANDLE err = GetStdHandle(STD_ERROR_HANDLE);
  if (err != nullptr && err != INVALID_HANDLE_VALUE) return;
  if (!AttachConsole(ATTACH_PARENT_PROCESS)) return;
  FILE* unused = nullptr;
  freopen_s(&unused, "CONOUT$", "w", stderr);
  freopen_s(&unused, "CONOUT$", "w", stdout);
}

}  // namespace

void start() {
  attach_parent_console();
  terminate_asked = false;
  stopped = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  SetConsoleCtrlHandler(on_console_event, TRUE);
}

void stop() {
  if (subclassed != nullptr && IsWindow(subclassed)) {
    SetWindowLongPtrW(subclassed, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(sdl_window_proc));
  }
  subclassed = nullptr;
  if (stopped != nullptr) SetEvent(stopped);
  SetConsoleCtrlHandler(on_console_event, FALSE);
}

bool terminate_requested() { return terminate_asked; }

void video_started() {}

void window_created(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_WINDOWS) return;
  subclassed = info.info.win.window;
  sdl_window_proc = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrW(subclassed, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(window_proc)));
  if (sdl_window_proc == nullptr) subclassed = nullptr;
}

void audio_starting() {}

double text_dpi(SDL_Window*) {
  using GetDpi = UINT(WINAPI*)();
  if (const HMODULE user32 = GetModuleHandleW(L"user32.dll")) {
    if (auto get = reinterpret_cast<GetDpi>(reinterpret_cast<void*>(GetProcAddress(user32, "GetDpiForSystem")))) {
      if (const UINT dpi = get(); dpi > 0) return dpi;
    }
  }
  double dpi = 0.0;
  if (const HDC screen = GetDC(nullptr)) {
    dpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
  }
  return dpi;
}

}  // namespace platform::system
