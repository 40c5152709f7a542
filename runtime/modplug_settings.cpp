// libmodplug's settings are process-wide; they must be set before ModPlug_Load to take effect.
#include "runtime/modplug_settings.h"

// Fills in one fixed set of renderer settings and loads modules under it. The load applies the set
// itself just before ModPlug_Load, so its callers need no earlier call, and the mixer clearing
// applies it again as its last step.
void modplug_apply_card_settings() {
  ModPlug_Settings s{};
  s.mFlags = MODPLUG_ENABLE_OVERSAMPLING | MODPLUG_ENABLE_NOISE_REDUCTION;
  s.mChannels = 2;
  s.mBits = 16;
  s.mFrequency = modplug_rate;
  s.mResamplingMode = MODPLUG_RESAMPLE_LINEAR;
  s.mStereoSeparation = 128;
  s.mMaxMixChannels = 32;
  s.mReverbDepth = 0;
  s.mReverbDelay = 0;
  s.mBassAmount = 0;
  s.mBassRange = 0;
  s.mSurroundDepth = 0;
  s.mSurroundDelay = 0;
  s.mLoopCount = -1;
  ModPlug_SetSettings(&s);
}

ModPlugModule modplug_load_as_card(const void* data, int length) {
  if (data == nullptr || length <= 0) return nullptr;
  modplug_apply_card_settings();
  ModPlugModule m(ModPlug_Load(data, length));
  // The volume belongs to the loaded module, not to the global settings, so it can only be set
  // after the load succeeds.
  if (m) ModPlug_SetMasterVolume(m.get(), modplug_master_volume);
  return m;
}

void modplug_clear_mixer(const void* data, int length) {
  if (data == nullptr || length <= 0) return;
  ModPlug_Settings other{};
  ModPlug_GetSettings(&other);
  // 44100 / 2 = 22050 differs from the card's rate, so this load and the next one at 44100 both
  // change the output format.
  other.mFrequency = modplug_rate / 2;
  ModPlug_SetSettings(&other);
  // The unnamed owner unloads the module at the end of this statement; only the load's effect on
  // the mixer is wanted.
  ModPlugModule(ModPlug_Load(data, length));
  modplug_apply_card_settings();
}
