// What the SDL side needs from the operating system beside SDL: termination requests (signals,
// console events, the session ending), the desktop's text dpi, the system's fonts, the video
// drivers to try, and keeping system libraries quiet. One file per system implements it:
// system_posix.cpp (Linux, X11), system_windows.cpp and system_web.cpp (the page).
#pragma once

#include <string>

#include "runtime/platform/platform.h"

struct SDL_Window;

namespace platform::system {

// Takes the termination requests (until stop()) and sets SDL's hints that depend on the system;
// called before SDL starts.
void start();
void stop();
// A termination request arrived since start().
bool terminate_requested();
// Called once SDL's video is up, and once the window exists.
void video_started();
void window_created(SDL_Window* window);
// Called before SDL's audio starts.
void audio_starting();
// Called once the renderer exists, before the card makes its pictures.
void renderer_created();
// Called once, after the first picture was presented: what the start-up alone needed can go back.
void started_up();
// The text dpi the user chose on the desktop; 0 when the system does not say.
double text_dpi(SDL_Window* window);
// The face the system offers for `family` (see Platform::font_find).
bool font_find(const std::string& family, FontFace& face);
#if defined(__EMSCRIPTEN__)
// The page asks the card to end (full screen left) or withdraws the request (played again).
void end_request(bool requested);
#endif

}  // namespace platform::system
