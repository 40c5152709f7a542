// Sound output: initialised here, opened by the music when it loads.
#include "runtime/sound.h"

#include "runtime/log.h"
#include "runtime/platform/platform.h"
#include "runtime/services.h"
#include "runtime/window.h"

namespace {
bool available = false;
}

int sound_init() {
  screen_window_create();
  available = platform::current().audio_init();
  if (!available) log_failure("sound: no sound output");
  return available ? 1 : 0;
}

void sound_release() {
  if (available) platform::current().audio_close();
  available = false;
  service_released("sound");
}
