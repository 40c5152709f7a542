// The files of a card folder of one's own, made in memory: a JPEG (written with libjpeg), a tiny
// ProTracker MOD (tools/compose's writer) and a tiny FastTracker XM (laid out by hand here), and a
// smooth picture whose colour is a function of where a point lies in it, so that a scaled and cut
// copy can be told from a stretched or shifted one.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "tests/assets/png_fixture.h"

std::vector<std::uint8_t> write_jpeg(int width, int height, const std::function<Rgb(int x, int y)>& colour);

// The picture's colour at (u, v), each 0 to 1 across and down: red grows to the right, green
// downward, and blue waves along the diagonal.
Rgb photo_colour(double u, double v);
// photo_colour sampled at the pixel centres of a width x height picture.
std::function<Rgb(int x, int y)> photo(int width, int height);

// A 4-channel MOD of one 64-row pattern: a looped square wave struck every 8 rows on channel 1
// (none when `silent`). libmodplug reads it; it plays 7.68 s and ends.
std::vector<std::uint8_t> tiny_mod(bool silent = false);
// A 2-channel XM of one 32-row pattern with one instrument, a looped saw wave, struck every 4 rows.
std::vector<std::uint8_t> tiny_xm();
