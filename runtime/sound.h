// Sound output: the system's default output. This service alone opens and closes the device; the
// music hands it the callback that fills it.
#pragma once

#include "runtime/platform/platform.h"

// Non-zero when sound output is available; makes the screen window if needed.
int sound_init();
// Opens the output, which from then on pulls its samples from `callback(user, ...)`; false when
// the system has no sound output or the output is open already.
bool sound_open(platform::AudioCallback callback, void* user);
// Closes the output if open: no callback runs after it returns.
void sound_close();
void sound_release();
