// A system without fontconfig (the web page's): no family matches a file, so the font service
// draws only the faces it is given in memory.
#include "runtime/platform/font_fontconfig.h"

namespace platform {

void Fontconfig::ConfigDeleter::operator()(FcConfig*) const {}

bool Fontconfig::find(const std::string&, FontFace&) { return false; }

void Fontconfig::load_ahead() {}

void Fontconfig::release() {}

void Fontconfig::finish_loading() { loaded_ = nullptr; }

Fontconfig::~Fontconfig() = default;

}  // namespace platform
