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

// The mixer keeps its state (the noise reduction's last samples, the DC offsets it ramps down) in
// process-wide variables, which libmodplug clears only when a load finds the output format
// changed: a module loaded after another starts with the last one's tail. This loads `data` at
// another rate and sets the card's settings again, so that the next modplug_load_as_card sounds as
// in a process of its own (the card loads one module; a tool that plays several calls this first).
void modplug_clear_mixer(const void* data, int length);
