// Sound output: initialised, opened and closed here, for the music.
#include "runtime/sound.h"

#include "runtime/log.h"
#include "runtime/platform/platform.h"
#include "runtime/services.h"
#include "runtime/window.h"

namespace {
bool available = false;
bool device_open = false;  // not "open", which the C library declares in some targets
}  // namespace

int sound_init() {
  screen_window_create();
  available = platform::current().audio_init();
  if (!available) log_failure("sound: no sound output");
  return available ? 1 : 0;
}

bool sound_open(platform::AudioCallback callback, void* user) {
  if (device_open) return false;
  device_open = platform::current().audio_open(callback, user);
  return device_open;
}

void sound_close() {
  if (device_open) platform::current().audio_close();
  device_open = false;
}

void sound_release() {
  // The output goes with the service whether or not a device was ever opened.
  if (available || device_open) platform::current().audio_close();
  device_open = false;
  available = false;
  service_released("sound");
}
