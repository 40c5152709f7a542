// The SDL side's system parts on Windows.
// - Termination: Ctrl+C, Ctrl+Break and closing the console the card was started from arrive as
//   console control events (on a thread of their own); the user logging off or the system shutting
//   down arrive as WM_QUERYENDSESSION / WM_ENDSESSION at the window, which SDL 2.26 leaves to
//   DefWindowProc. Both become the same request the frame loop reads. For the console events after
//   which Windows ends the process (close, logoff, shutdown) the handler waits until stop() has
//   run, so that the card shuts down in order first. WM_ENDSESSION comes on the main thread, inside
//   the frame loop's own event pump, where nothing can wait for the shutdown; once the window has
//   answered that the session ends, the system may end the process at any moment (Wine's wineboot
//   ends it at once, with TerminateProcess and 0), so the card ends itself there the same way first
//   (the request stays for the frame loop should that fail). Left to Wine 8.0, a process ended from
//   outside whose renderer has loaded OpenGL (direct3d or opengl) and one of whose threads has
//   already ended (the background's decoder ahead) did not go: its last threads left one by one and
//   wineserver killed it half a second later with SIGKILL (exit status 137); ended from inside, it
//   exits with 0.
// - The card is a GUI program (no console window of its own when double-clicked). Started from a
//   console it attaches to that console, so that Ctrl+C typed there reaches it, and, when its error
//   output is not redirected, the one line it prints when no screen opens is seen there.
// - Fonts: a family is found as GDI finds it: its substitute first (the FontSubstitutes key, where
//   "Times" is "Times New Roman"), then the file the Fonts key names for "<family> (TrueType)"
//   (the user's own fonts, then the system's), in the Fonts folder (FOLDERID_Fonts) unless the path
//   is whole; Times New Roman is times.ttf there when the key does not say. The file is read into
//   memory through its wide-character path (FreeType's own file access takes only narrow paths).
//   Where there is no such file (a fresh Wine has an empty Fonts folder), the face the card
//   carries for the family stands in (its symbol face for the symbol family, else its serif face).
// - The text dpi the user chose is the system's dpi: GetDpiForSystem (Windows 10 1607 and later),
//   else the screen's LOGPIXELSY. The manifest makes the card per-monitor dpi aware, so SDL's sizes
//   are physical pixels.
// - The displays are SDL's desktop modes; full screen is SDL's full-screen desktop mode; the
//   renderer may wait for the retrace; the program may start threads; the heap is left as it is.
#include <SDL.h>
#include <SDL_syswm.h>
#include <d3d9.h>
#include <knownfolders.h>
#include <shlobj.h>
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cwchar>
#include <cwctype>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/platform/embedded_font.h"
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
      if (wparam) {
        terminate_asked = true;
        TerminateProcess(GetCurrentProcess(), 0);
      }
      return 0;
    default:
      return CallWindowProcW(sdl_window_proc, window, message, wparam, lparam);
  }
}

// The console of the program that started the card, if any; standard output and error lead there
// when they lead nowhere else.
void attach_parent_console() {
  const HANDLE err = GetStdHandle(STD_ERROR_HANDLE);
  const bool redirected = err != nullptr && err != INVALID_HANDLE_VALUE;
  if (!AttachConsole(ATTACH_PARENT_PROCESS) || redirected) return;
  FILE* unused = nullptr;
  freopen_s(&unused, "CONOUT$", "w", stderr);
  freopen_s(&unused, "CONOUT$", "w", stdout);
}

std::wstring wide(const std::string& text) {
  const int n = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring out(static_cast<std::size_t>(n > 0 ? n : 0), L'\0');
  if (n > 0) MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), n);
  return out;
}

std::string narrow(const std::wstring& text) {
  const int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr,
                                    nullptr);
  std::string out(static_cast<std::size_t>(n > 0 ? n : 0), '\0');
  if (n > 0) {
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), n, nullptr, nullptr);
  }
  return out;
}

// A string value of a key under HKEY_LOCAL_MACHINE or HKEY_CURRENT_USER; empty when there is none.
std::wstring registry_string(HKEY root, const wchar_t* key, const std::wstring& name) {
  DWORD bytes = 0;
  if (RegGetValueW(root, key, name.c_str(), RRF_RT_REG_SZ, nullptr, nullptr, &bytes) != ERROR_SUCCESS || bytes == 0) {
    return {};
  }
  std::wstring value(bytes / sizeof(wchar_t), L'\0');
  if (RegGetValueW(root, key, name.c_str(), RRF_RT_REG_SZ, nullptr, value.data(), &bytes) != ERROR_SUCCESS) return {};
  value.resize(wcsnlen(value.c_str(), value.size()));
  return value;
}

std::wstring fonts_folder() {
  PWSTR path = nullptr;
  std::wstring folder;
  if (SHGetKnownFolderPath(FOLDERID_Fonts, 0, nullptr, &path) == S_OK && path != nullptr) folder = path;
  CoTaskMemFree(path);
  return folder;
}

bool same_name(const std::wstring& a, const std::wstring& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](wchar_t x, wchar_t y) {
           return std::towlower(x) == std::towlower(y);
         });
}

// The whole path of the file of `family`'s regular face; empty when the system names none.
std::wstring font_path(const std::wstring& family) {
  constexpr const wchar_t* fonts_key = L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Fonts";
  const std::wstring folder = fonts_folder();
  std::wstring file;
  for (const HKEY root : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE}) {
    file = registry_string(root, fonts_key, family + L" (TrueType)");
    if (!file.empty()) break;
  }
  if (file.empty() && same_name(family, L"Times New Roman")) file = L"times.ttf";
  if (file.empty()) return {};
  const bool whole = file.size() > 2 && (file[1] == L':' || (file[0] == L'\\' && file[1] == L'\\'));
  if (whole) return file;
  return folder.empty() ? std::wstring() : folder + L"\\" + file;
}

bool read_file(const std::wstring& path, std::vector<std::uint8_t>& bytes) {
  const HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  LARGE_INTEGER size{};
  bool ok = GetFileSizeEx(file, &size) && size.QuadPart > 0 && size.QuadPart < (1LL << 30);
  if (ok) {
    bytes.resize(static_cast<std::size_t>(size.QuadPart));
    DWORD read = 0;
    ok = ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr) && read == bytes.size();
  }
  CloseHandle(file);
  if (!ok) bytes.clear();
  return ok;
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
  // Closed once the handler is removed. The event stays set (it resets only by hand), so a handler
  // still waiting on it has returned or returns at once.
  if (stopped != nullptr) {
    CloseHandle(stopped);
    stopped = nullptr;
  }
}

bool terminate_requested() { return terminate_asked; }

void video_started() {}

std::vector<DisplayMode> displays() { return desktop_displays(); }

std::uint32_t window_flags() { return SDL_WINDOW_ALLOW_HIGHDPI; }

void window_created(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_WINDOWS) return;
  subclassed = info.info.win.window;
  sdl_window_proc = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrW(subclassed, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(window_proc)));
  if (sdl_window_proc == nullptr) subclassed = nullptr;
}

bool full_screen_enter(SDL_Window* window) {
  return SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN_DESKTOP) == 0;
}

// SDL's window surface on Windows is a GDI bitmap, whose changed rectangles SDL pushes with
// BitBlt.
bool compositor_offered() { return true; }

// Windows without a display driver gives Direct3D its software rasteriser, the Microsoft Basic
// Render Driver, as the default adapter; Direct3D 9 is asked for that adapter's description (its
// DLL loaded for the question alone, so the card imports no more than it did).
bool graphics_device_absent() {
  HMODULE library = LoadLibraryW(L"d3d9.dll");
  if (library == nullptr) return false;
  using Create = IDirect3D9*(WINAPI*)(UINT);
  const auto create = reinterpret_cast<Create>(reinterpret_cast<void (*)()>(GetProcAddress(library, "Direct3DCreate9")));
  bool basic = false;
  if (IDirect3D9* d3d = create != nullptr ? create(D3D_SDK_VERSION) : nullptr) {
    D3DADAPTER_IDENTIFIER9 adapter{};
    if (SUCCEEDED(d3d->GetAdapterIdentifier(D3DADAPTER_DEFAULT, 0, &adapter))) {
      basic = std::string_view(adapter.Description).find("Basic Render Driver") != std::string_view::npos;
    }
    d3d->Release();
  }
  FreeLibrary(library);
  return basic;
}

bool renderer_vsync() { return true; }
void renderer_created(std::size_t) {}
void started_up() {}
bool threads_available() { return true; }

void audio_starting() {}

// Before the window exists the SDL side's default stands, as on the other systems.
double text_dpi(SDL_Window* window) {
  if (window == nullptr) return 0.0;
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

bool font_find(const std::string& family, FontFace& face) {
  face = FontFace{};
  std::wstring name = wide(family);
  constexpr const wchar_t* substitutes_key = L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\FontSubstitutes";
  std::wstring substitute = registry_string(HKEY_LOCAL_MACHINE, substitutes_key, name);
  if (substitute.empty() && same_name(name, L"Times")) substitute = L"Times New Roman";
  if (!substitute.empty()) name = substitute.substr(0, substitute.find(L','));  // "Name,charset"
  const std::wstring path = font_path(name);
  try {
    if (!path.empty() && read_file(path, face.bytes)) {
      face.file = narrow(path);
      face.family = narrow(name);
      return true;
    }
    return embedded_face_for(family, face);
  } catch (const std::bad_alloc&) {
    face = FontFace{};
    return false;
  }
}

}  // namespace platform::system
