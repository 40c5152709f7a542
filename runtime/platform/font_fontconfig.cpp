// fontconfig's match for a family, as the system's own text output would choose it:
// FcConfigSubstitute, FcDefaultSubstitute, then FcFontMatch (which always answers with something).
#include "runtime/platform/font_fontconfig.h"

#include <fontconfig/fontconfig.h>

#include <system_error>

namespace platform {
namespace {

// Answers a family name by passing a font pattern through fontconfig against one configuration
// kept in `config_`. That configuration comes either from the thread `load_ahead` starts or,
// failing that, from the first `find`. `find`, `release` and the destructor all join the thread
// before going on, so `config_` is only touched by the calling side and needs no lock.
struct PatternDeleter {
  void operator()(FcPattern* p) const { FcPatternDestroy(p); }
};
using Pattern = std::unique_ptr<FcPattern, PatternDeleter>;

}  // namespace

void Fontconfig::ConfigDeleter::operator()(FcConfig* c) const { FcConfigDestroy(c); }

// Destroying a thread that is still joinable ends the program, and the join also hands the loaded
// configuration to `config_`, which frees it.
Fontconfig::~Fontconfig() { finish_loading(); }

void Fontconfig::load_ahead() {
  if (config_ || loading_.joinable()) return;
  try {
    loading_ = std::thread([this] { loaded_ = FcInitLoadConfigAndFonts(); });
  } catch (const std::system_error&) {
  }
}

void Fontconfig::finish_loading() {
  if (!loading_.joinable()) return;
  loading_.join();
  // A failed load leaves `config_` empty, and `find` then tries the load once more itself.
  config_.reset(loaded_);
  loaded_ = nullptr;
}

void Fontconfig::release() {
  finish_loading();
  config_.reset();
}

bool Fontconfig::find(const std::string& family, FontFace& face) {
  face = FontFace{};
  finish_loading();
  if (!config_) config_.reset(FcInitLoadConfigAndFonts());
  if (!config_) return false;
  Pattern pattern(FcPatternCreate());
  if (!pattern) return false;
  FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  FcPatternAddInteger(pattern.get(), FC_WEIGHT, FC_WEIGHT_REGULAR);
  FcPatternAddInteger(pattern.get(), FC_SLANT, FC_SLANT_ROMAN);
  FcPatternAddBool(pattern.get(), FC_SCALABLE, FcTrue);
  // Substitution must come before the match: it adds the configuration's aliases and fallbacks to
  // the pattern, and FcDefaultSubstitute then fills in what is still unset.
  FcConfigSubstitute(config_.get(), pattern.get(), FcMatchPattern);
  FcDefaultSubstitute(pattern.get());
  FcResult result = FcResultNoMatch;
  Pattern found(FcFontMatch(config_.get(), pattern.get(), &result));
  if (!found) return false;
  FcChar8* path = nullptr;
  // The string belongs to `found`, so `path` is good only until this function returns.
  if (FcPatternGetString(found.get(), FC_FILE, 0, &path) != FcResultMatch || path == nullptr) return false;
  face.file = reinterpret_cast<const char*>(path);
  if (FcPatternGetInteger(found.get(), FC_INDEX, 0, &face.index) != FcResultMatch) face.index = 0;
  FcChar8* found_family = nullptr;
  if (FcPatternGetString(found.get(), FC_FAMILY, 0, &found_family) == FcResultMatch && found_family != nullptr) {
    face.family = reinterpret_cast<const char*>(found_family);
  }
  return true;
}

}  // namespace platform
