// fontconfig's answer to a family name: the file (and face index in it) the system's
// configuration matches to the family, regular weight, upright and scalable. The Linux SDL side
// and the headless side ask it; fontconfig's state lives as long as the finder.
#pragma once

#include <memory>
#include <string>

#include "runtime/platform/platform.h"

typedef struct _FcConfig FcConfig;

namespace platform {

class Fontconfig {
 public:
  // Fills `face` with the matched file, its face index and its family; false when fontconfig
  // cannot start or answers with no file. fontconfig always answers with some font.
  bool find(const std::string& family, FontFace& face);
  // Lets fontconfig's configuration and font list go; the next find loads them again.
  void release();

 private:
  struct ConfigDeleter {
    void operator()(FcConfig* c) const;
  };
  std::unique_ptr<FcConfig, ConfigDeleter> config_;
};

}  // namespace platform
