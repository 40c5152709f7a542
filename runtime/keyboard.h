// Keyboard polling: snapshots of 256 key states numbered by PC set-1 scan code (Escape is 1).
#pragma once

inline constexpr int key_escape = 1;  // its scan code

int keyboard_init();
// Takes a snapshot; 0 (and an empty snapshot) while the screen window lacks the keyboard focus.
int keyboard_examine();
// Non-zero when key n was down in the last successful snapshot.
int key_pushed(int n);
void keyboard_release();
