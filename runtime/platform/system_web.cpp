// The system's part on the web page: the page has no signals and no system fonts. An end request
// comes from the page itself (full screen left); the font is the carried face; the text dpi is
// left to the SDL side, which knows the page's devicePixelRatio.
#include "runtime/platform/embedded_font.h"
#include "runtime/platform/system.h"

namespace platform::system {

namespace {
bool end_requested = false;
}  // namespace

void start() {}
void stop() {}
bool terminate_requested() { return end_requested; }
void end_request(bool requested) { end_requested = requested; }
void video_started() {}
void window_created(SDL_Window*) {}
void audio_starting() {}
void renderer_created() {}
void started_up() {}
double text_dpi(SDL_Window*) { return 0.0; }
bool font_find(const std::string&, FontFace& face) {
  embedded_font_face(face);
  return true;
}

}  // namespace platform::system
