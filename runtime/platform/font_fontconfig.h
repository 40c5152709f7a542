// fontconfig's answer to a family name: the file (and face index in it) the system's
// configuration matches to the family, regular weight, upright and scalable. The Linux SDL side
// and the headless side ask it; fontconfig's state lives as long as the finder.
#pragma once

#include <memory>
#include <string>
#include <thread>

#include "runtime/platform/platform.h"

typedef struct _FcConfig FcConfig;

namespace platform {

class Fontconfig {
 public:
  // Fills `face` with the matched file, its face index and its family; false when fontconfig
  // cannot start or answers with no file. fontconfig always answers with some font.
  bool find(const std::string& family, FontFace& face);
  // Starts loading fontconfig's configuration and font list on a thread of its own, so that the
  // first find need not wait for it; find and release wait for that thread. Does nothing when
  // they are loaded or loading, or when no thread can start (find then loads them itself).
  void load_ahead();
  // Lets fontconfig's configuration and font list go; the next find loads them again.
  void release();
  ~Fontconfig();

 private:
  struct ConfigDeleter {
    void operator()(FcConfig* c) const;
  };
  void finish_loading();
  std::unique_ptr<FcConfig, ConfigDeleter> config_;
  // Only the loading thread writes `loaded_`, and only until it is joined.
  FcConfig* loaded_ = nullptr;
  std::thread loading_;
};

}  // namespace platform
