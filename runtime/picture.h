// Picture loading: decoders registered in order (BMP, JPEG 2000, PNG at start-up), each with a
// test of the first bytes; the first that accepts the data decodes it. Sprites made from pictures
// are opaque: the picture's own alpha is not kept.
#pragma once

#include <cstdint>
#include <span>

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
// Forgets every decoder.
void picture_release();

// Decodes with the first registered decoder that accepts the data. False when none does or the
// data is damaged.
bool picture_decode(std::span<const std::uint8_t> data, Image& out);

// Makes sprite `sprite` (opaque, the picture's own size) from the picture file of `length` bytes at
// `address`, replacing the sprite under that number. Non-zero on success; on failure, a null
// address included, the number is left empty.
int sprite_load_memory(int sprite, const std::uint8_t* address, int length);
