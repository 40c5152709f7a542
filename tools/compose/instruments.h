// The module's instruments, synthesized: no recorded sound and no noise.
// A tonal instrument's cycle length fixes which pitch a note plays; its *_c1 constant is the
// MIDI pitch heard for note C-1 (finetune +1 brings the Amiga clock's pitches close to A = 440 Hz).
#pragma once

#include "mod_file.h"

namespace compose {

inline constexpr int kLeadC1 = 48;     // 32-sample cycle: C-1 plays C3
inline constexpr int kBassC1 = 36;     // 64-sample cycle: C-1 plays C2
inline constexpr int kCelestaC1 = 60;  // 16-sample cycle: C-1 plays C4

// Soft square lead: odd harmonics rolled off, a quick swell and a decay to a looped sustain.
Sample instrument_lead();
// Rounded triangle bass with a plucked start and a looped sustain.
Sample instrument_bass();
// Celesta: harmonic partials that die away at different rates, ringing on softly in a loop.
Sample instrument_celesta();
// Soft kick: a sine falling in pitch, for note C-2.
Sample instrument_kick();
// Sleigh bells: clusters of high inharmonic sines in quick repeated strikes, for note G-2.
Sample instrument_sleigh_bells();

}  // namespace compose
