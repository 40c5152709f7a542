// Sound output: the system's default output, opened for the music.
#pragma once

// Non-zero when sound output is available; makes the screen window if needed.
int sound_init();
void sound_release();
