// Display enumeration: the current mode of each display, primary display first (desktop 0).
#pragma once

// Takes stock of the displays; returns how many there are (0 when none can be queried).
int desktop_examine();
// Width, height and depth (bits of storage per pixel) of desktop n; 0 for an unknown n.
int desktop_width(int n);
int desktop_height(int n);
int desktop_depth(int n);
void desktop_release();
