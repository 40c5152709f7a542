// The card's libmodplug renderer settings in one place: the music service, the tests and the
// compose tool's module_to_wav all load modules through here, so they render the same PCM.
#pragma once

#include <memory>

#include <libmodplug/modplug.h>

inline constexpr int modplug_rate = 44100;
inline constexpr int modplug_master_volume = 512;

struct ModPlugFileDeleter {
  void operator()(ModPlugFile* f) const { ModPlug_Unload(f); }
};
using ModPlugModule = std::unique_ptr<ModPlugFile, ModPlugFileDeleter>;

// 16-bit stereo at 44100 Hz, linear resampling, oversampling and noise reduction on, reverb, bass
// boost and surround off, separation 128, at most 32 mixing channels, loop count -1. libmodplug
// keeps these globally and takes channels, bits, rate and loop count only at the next load.
void modplug_apply_card_settings();
// Applies the settings, loads the module and sets its master volume to 512; null when libmodplug
// rejects the data.
ModPlugModule modplug_load_as_card(const void* data, int length);
