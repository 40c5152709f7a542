// What the SDL side needs from the system it runs on, beside SDL: termination requests (signals,
// console events, the session ending, the page's own end request), the displays, the window's
// flags and full screen, whether the renderer waits for the retrace, a render device the system
// takes away and gives back, the text dpi, the system's fonts, threads, the heap during the
// start-up, the page's controls and the slot for a card's data, the sound output's PCM, and
// keeping system libraries quiet.
// One file per system defines every function here: system_posix.cpp (Linux, X11),
// system_windows.cpp and system_web.cpp (the page); what both desktop systems answer alike is in
// system_desktop.cpp, beside either of theirs. The SDL side (sdl_platform.cpp) is the same on all
// of them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "runtime/platform/platform.h"

struct SDL_Window;

namespace platform::system {

// Takes the termination requests (until stop()) and sets SDL's hints that depend on the system;
// called before SDL starts.
void start();
void stop();
// A termination request arrived since start().
bool terminate_requested();
// Called once SDL's video is up.
void video_started();
// The displays, primary first (see Platform::displays); called once SDL's video is up.
std::vector<DisplayMode> displays();
// SDL's desktop modes of its displays: the answer of the systems whose displays SDL lists.
std::vector<DisplayMode> desktop_displays();
// SDL_CreateWindow's flags beyond SDL_WINDOW_HIDDEN and SDL_WINDOW_BORDERLESS.
std::uint32_t window_flags();
// Called once the window exists.
void window_created(SDL_Window* window);
// Makes the shown window full screen at the desktop's size; false when refused (SDL_GetError
// says why).
bool full_screen_enter(SDL_Window* window);
// Sizes the window again when the screen's layout changed since the window was last sized (a
// page's window resized or its pixel ratio changed, a phone turned): true then, and render_scale()
// gives the new scale. False on the desktop systems, whose screen keeps the desktop's size.
bool screen_resized(SDL_Window* window);
// Whether the compositor may draw the screen here (a page keeps its WebGL canvas).
bool compositor_offered();
// True where the system has no graphics device at all, so that SDL's accelerated renderer could
// only be a software rasteriser; false where it has one or cannot tell.
bool graphics_device_absent();
// False where the window is a page's canvas: the page's tab keeps the page's own title (a card of
// one's own names its page after its first line), which a window's title, even "", would replace.
bool window_titled();
// False where the renderer must not wait for the retrace because the system paces the frames.
bool renderer_vsync();
// Called once the renderer exists, before the card makes its pictures, which will take about
// `picture_bytes` of heap.
void renderer_created(std::size_t picture_bytes);
// Called once, when the first picture is drawn and about to be presented: what the start-up alone
// needed can go back.
void started_up();
// The device's pixels per screen pixel for a screen begun now (see Platform::render_scale): 1
// where the screen is in the device's own pixels.
double render_scale();
// The text dpi the user chose; 0 when the system does not say (the SDL side then measures the
// display's scale), or when there is no window yet and the system needs one to tell.
double text_dpi(SDL_Window* window);
// The face the system offers for `family` (see Platform::font_find).
bool font_find(const std::string& family, FontFace& face);
// See Platform::threads_available.
bool threads_available();

// The render device as the system itself reports it, beside SDL's own events: the page's graphics
// context can be taken away (lost) and given back (restorable), and every texture and the renderer
// must then be made again. Usable where the system reports nothing.
DeviceState device_state();
// True once after the render device was given back: the window is usable again, as when it regains
// activation.
bool device_given_back();
// A renderer was made on the window: its device is watched from now on, and a given-back device is
// usable again.
void renderer_made();

// Whether SDL's audio may start now.
bool audio_allowed();
// Called before SDL's audio starts.
void audio_starting();
// The sound output SDL has open now; 0 when it has none.
void audio_device_changed(std::uint32_t device);
// The PCM the card just put in the sound output's buffer; called on the audio thread.
void audio_pulled(const std::uint8_t* pcm, int bytes);

// The page's controls, for the page's entry point (app/web_main.cpp); a system without a page does
// nothing. Before the person opens the card no audio output is offered until `allowed`.
void audio_allow(bool allowed);
// A tab in the background gets no animation frames: the sound output pauses with the pictures.
void audio_pause(bool paused);
// Leaving full screen ends the card as Escape does; a new run starts without that request.
void end_request(bool requested);
// The text in the page's slot for a card's data (see card_slot_text): empty where the slot is,
// or where there is no page.
std::string page_card_text();

}  // namespace platform::system
