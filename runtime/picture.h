// Picture loading: decoders registered in order (BMP, JPEG 2000, PNG at start-up), each with a
// test of the first bytes; the first that accepts the data decodes it. Sprites made from pictures
// are opaque: the picture's own alpha is not kept. One picture can be decoded ahead, on a thread
// of its own, while the program does other work.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "runtime/image.h"

struct PictureDecoder {
  bool (*accepts)(std::span<const std::uint8_t> data);
  // Decodes into 8-bit RGB, top row first; reads nothing outside `data`; false on any damage.
  bool (*decode)(std::span<const std::uint8_t> data, Image& out);
};

void picture_register(PictureDecoder decoder);
// The three decoders, each in its own file.
void picture_register_bmp();
void picture_register_j2k();
void picture_register_png();
// Forgets every decoder (and the picture decoded ahead).
void picture_release();

// Decodes with the first registered decoder that accepts the data. False when none does or the
// data is damaged.
bool picture_decode(std::span<const std::uint8_t> data, Image& out);

// Starts decoding the picture file `file` on a thread of its own with the decoders registered
// now, for the next sprite_load_memory: when that one is given the same bytes it takes the
// decoded picture, and sees every failure and allocation of the decode as a decode of its own
// would; given other bytes (or none) it lets the decode go and decodes its own. Where no thread
// can start (none on the platform, or the system or the memory service refuses one) nothing
// happens and the next sprite_load_memory decodes the file itself. Replaces a picture decoded
// ahead before.
void picture_decode_ahead(std::vector<std::uint8_t> file);
// Lets the picture decoded ahead go (waiting for its thread), so that what it holds gives way to
// what must come first; true when there was one.
bool picture_decode_ahead_let_go();

// Makes sprite `sprite` (opaque, the picture's own size) from the picture file of `length` bytes at
// `address`, replacing the sprite under that number. Non-zero on success; on failure, a null
// address included, the number is left empty.
int sprite_load_memory(int sprite, const std::uint8_t* address, int length);
