// sprite_load_memory over the three picture decoders, one table of small fixtures made here: BMP
// files written byte by byte (every depth SDL's reader takes, RLE4 and RLE8 included), JPEG 2000
// codestreams encoded losslessly with OpenJPEG, PNG files written with libpng. Each fixture has a
// distinct top-left and bottom-right pixel. Every input sits in a heap block of its exact size, so
// AddressSanitizer catches a decoder reading past `length`. The same files decoded ahead on a thread
// of their own give what the decode in place gives.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "headless_screen.h"
#include "runtime/j2k_stream.h"
#include "runtime/memory.h"
#include "runtime/picture.h"
#include "tests/assets/png_fixture.h"
#include "tests/runtime/log_capture.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

void put16(Bytes& b, std::size_t at, unsigned v) {
  b[at] = static_cast<std::uint8_t>(v);
  b[at + 1] = static_cast<std::uint8_t>(v >> 8);
}
void put32(Bytes& b, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
}

// A 3 x 2 BMP: file and info headers, palette (R, G, B triples), then the pixel data as stored
// (bottom row first, rows padded to 4 bytes, or the RLE codes).
Bytes bmp(int bits, int compression, const std::vector<Rgb>& palette, const Bytes& pixels) {
  const std::size_t offset = 14 + 40 + palette.size() * 4;
  Bytes b(offset);
  b[0] = 'B';
  b[1] = 'M';
  put32(b, 2, static_cast<std::uint32_t>(offset + pixels.size()));
  put32(b, 10, static_cast<std::uint32_t>(offset));
  put32(b, 14, 40);
  put32(b, 18, 3);
  put32(b, 22, 2);
  put16(b, 26, 1);
  put16(b, 28, static_cast<unsigned>(bits));
  put32(b, 30, static_cast<std::uint32_t>(compression));
  put32(b, 34, static_cast<std::uint32_t>(pixels.size()));
  put32(b, 46, static_cast<std::uint32_t>(palette.size()));
  for (std::size_t i = 0; i < palette.size(); ++i) {
    b[54 + i * 4] = palette[i].b;
    b[54 + i * 4 + 1] = palette[i].g;
    b[54 + i * 4 + 2] = palette[i].r;
  }
  b.insert(b.end(), pixels.begin(), pixels.end());
  return b;
}

constexpr Rgb kTopLeft{200, 30, 40}, kBottomRight{10, 220, 60}, kOther{0, 0, 255};
// Exact in 5 bits per channel, so a 16-bit BMP keeps them.
constexpr Rgb kTopLeft555{255, 0, 255}, kBottomRight555{0, 255, 0};
const std::vector<Rgb> kPalette = {kOther, kTopLeft, kBottomRight};

// Top row: top-left, other, other. Bottom row: other, other, bottom-right. Stored bottom row first.
Bytes bmp_1bit() { return bmp(1, 0, {kOther, kTopLeft}, {0x20, 0, 0, 0, 0x80, 0, 0, 0}); }
Bytes bmp_4bit() { return bmp(4, 0, kPalette, {0x00, 0x20, 0, 0, 0x10, 0x00, 0, 0}); }
Bytes bmp_8bit() { return bmp(8, 0, kPalette, {0, 0, 2, 0, 1, 0, 0, 0}); }
// RLE8: runs of (count, index); 00 00 ends a line, 00 01 the picture.
Bytes bmp_rle8() { return bmp(8, 1, kPalette, {2, 0, 1, 2, 0, 0, 1, 1, 2, 0, 0, 0, 0, 1}); }
// RLE4: an encoded run per pixel group for the bottom row, an absolute run (00 03, three nibbles,
// padded to a word) for the top row.
Bytes bmp_rle4() { return bmp(4, 2, kPalette, {2, 0x00, 1, 0x20, 0, 0, 0, 3, 0x10, 0x00, 0, 0, 0, 1}); }
Bytes bmp_16bit() {
  // X1R5G5B5, little-endian.
  const unsigned tl = 0x7C1F, br = 0x03E0, o = 0x001F;
  return bmp(16, 0, {}, {o & 0xFF, o >> 8, o & 0xFF, o >> 8, br & 0xFF, br >> 8, 0, 0,
                         tl & 0xFF, tl >> 8, o & 0xFF, o >> 8, o & 0xFF, o >> 8, 0, 0});
}
Bytes bmp_24bit() {
  Bytes px;
  auto add = [&](Rgb c) { px.insert(px.end(), {c.b, c.g, c.r}); };
  add(kOther), add(kOther), add(kBottomRight), px.insert(px.end(), {0, 0, 0});
  add(kTopLeft), add(kOther), add(kOther), px.insert(px.end(), {0, 0, 0});
  return bmp(24, 0, {}, px);
}
Bytes bmp_32bit() {
  // B, G, R and an alpha byte of 0: the sprite must still come out opaque with these colours.
  Bytes px;
  auto add = [&](Rgb c) { px.insert(px.end(), {c.b, c.g, c.r, 0}); };
  add(kOther), add(kOther), add(kBottomRight);
  add(kTopLeft), add(kOther), add(kOther);
  return bmp(32, 0, {}, px);
}

// A lossless 6 x 4 codestream of `components` components of `precision` bits; the fourth
// component, if any, is alpha 0; a single component is grey.
Bytes j2k(int components, int precision) {
  constexpr int w = 6, h = 4;
  std::vector<opj_image_cmptparm_t> parm(static_cast<std::size_t>(components));
  for (auto& c : parm) {
    std::memset(&c, 0, sizeof c);
    c.dx = c.dy = 1;
    c.w = w;
    c.h = h;
    c.prec = static_cast<OPJ_UINT32>(precision);
  }
  opj_image_t* image = opj_image_create(static_cast<OPJ_UINT32>(components), parm.data(),
                                         components == 1 ? OPJ_CLRSPC_GRAY : OPJ_CLRSPC_SRGB);
  image->x1 = w;
  image->y1 = h;
  const int scale = precision == 16 ? 257 : 1;
  for (int i = 0; i < w * h; ++i) {
    const Rgb c = i == 0 ? kTopLeft : i == w * h - 1 ? kBottomRight : kOther;
    image->comps[0].data[i] = c.r * scale;
    if (components == 1) continue;
    image->comps[1].data[i] = c.g * scale;
    image->comps[2].data[i] = c.b * scale;
    if (components == 4) image->comps[3].data[i] = 0;
  }
  opj_cparameters_t p;
  opj_set_default_encoder_parameters(&p);
  p.tcp_numlayers = 1;
  p.tcp_rates[0] = 0;  // lossless
  p.cp_disto_alloc = 1;
  p.numresolution = 2;
  opj_codec_t* codec = opj_create_compress(OPJ_CODEC_J2K);
  opj_setup_encoder(codec, &p, image);
  J2kMemoryOut out;
  J2kStream stream = j2k_stream_writer(out);
  const bool ok = opj_start_compress(codec, image, stream.get()) && opj_encode(codec, stream.get()) &&
                  opj_end_compress(codec, stream.get());
  stream.reset();
  opj_destroy_codec(codec);
  opj_image_destroy(image);
  EXPECT_TRUE(ok);
  return out.bytes;
}

Rgb corner(int x, int y, int w, int h) {
  if (x == 0 && y == 0) return kTopLeft;
  if (x == w - 1 && y == h - 1) return kBottomRight;
  return kOther;
}

Bytes png(int colour_type, int bit_depth) {
  PngFixture f;
  f.width = 5;
  f.height = 3;
  f.colour_type = colour_type;
  f.bit_depth = bit_depth;
  f.alpha = 0;
  f.colour = [](int x, int y) { return corner(x, y, 5, 3); };
  return write_png(f);
}

// Grey pictures: the top-left pixel 200, the bottom-right 10, the rest 0.
Bytes png_grey() {
  PngFixture f;
  f.width = 5;
  f.height = 3;
  f.colour_type = 0;
  f.colour = [](int x, int y) { return Rgb{corner(x, y, 5, 3).r, 0, 0}; };
  return write_png(f);
}

// A tRNS chunk inserted before the first IDAT; here it names the top-left colour transparent.
Bytes png_with_trns() {
  Bytes b = png(2, 8);
  const Bytes chunk = {0, 0, 0, 6, 't', 'R', 'N', 'S', 0, kTopLeft.r, 0, kTopLeft.g, 0, kTopLeft.b, 0, 0, 0, 0};
  for (std::size_t at = 8; at + 8 <= b.size();) {
    const std::uint32_t length = (b[at] << 24) | (b[at + 1] << 16) | (b[at + 2] << 8) | b[at + 3];
    if (std::memcmp(&b[at + 4], "IDAT", 4) == 0) {
      b.insert(b.begin() + static_cast<long>(at), chunk.begin(), chunk.end());
      break;
    }
    at += 12 + length;
  }
  png_fix_crcs(b);
  return b;
}

struct Case {
  const char* name;
  std::function<Bytes()> make;
  int width, height;
  Rgb top_left, bottom_right;
  std::size_t damage_at;  // a byte whose change makes the file invalid
  std::uint8_t damage;
};

const Case kCases[] = {
    // BMP damage: the bits per pixel field (offset 28) set to a depth no reader knows.
    {"bmp_1_bit", bmp_1bit, 3, 2, kTopLeft, kTopLeft, 28, 7},
    {"bmp_4_bit", bmp_4bit, 3, 2, kTopLeft, kBottomRight, 28, 7},
    {"bmp_8_bit", bmp_8bit, 3, 2, kTopLeft, kBottomRight, 28, 7},
    {"bmp_rle8", bmp_rle8, 3, 2, kTopLeft, kBottomRight, 28, 7},
    {"bmp_rle4", bmp_rle4, 3, 2, kTopLeft, kBottomRight, 28, 7},
    {"bmp_16_bit", bmp_16bit, 3, 2, kTopLeft555, kBottomRight555, 28, 7},
    {"bmp_24_bit", bmp_24bit, 3, 2, kTopLeft, kBottomRight, 28, 7},
    {"bmp_32_bit_alpha_0", bmp_32bit, 3, 2, kTopLeft, kBottomRight, 28, 7},
    // JPEG 2000 damage: the number of components in SIZ (offset 41) set to 0.
    {"j2k_3_components", [] { return j2k(3, 8); }, 6, 4, kTopLeft, kBottomRight, 41, 0},
    {"j2k_4_components", [] { return j2k(4, 8); }, 6, 4, kTopLeft, kBottomRight, 41, 0},
    {"j2k_16_bit_components", [] { return j2k(3, 16); }, 6, 4, kTopLeft, kBottomRight, 41, 0},
    // PNG damage: a byte of the IHDR width (offset 16), which breaks the chunk's CRC.
    {"png_16_bit", [] { return png(2, 16); }, 5, 3, kTopLeft, kBottomRight, 16, 0x40},
    {"png_palette", [] { return png(3, 8); }, 5, 3, kTopLeft, kBottomRight, 16, 0x40},
    {"png_rgba", [] { return png(6, 8); }, 5, 3, kTopLeft, kBottomRight, 16, 0x40},
    {"png_grey", png_grey, 5, 3, Rgb{200, 200, 200}, Rgb{10, 10, 10}, 16, 0x40},
    {"png_transparency_chunk", png_with_trns, 5, 3, kTopLeft, kBottomRight, 16, 0x40},
};

class PictureLoad : public ::testing::TestWithParam<Case> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(screen.opened);
    picture_register_bmp();
    picture_register_j2k();
    picture_register_png();
  }
  void TearDown() override { picture_release(); }

  // Loads `bytes` from a heap block of exactly their size.
  int load(const Bytes& bytes, std::size_t length) {
    auto block = std::make_unique<std::uint8_t[]>(length);
    std::memcpy(block.get(), bytes.data(), length);
    return sprite_load_memory(1000, block.get(), static_cast<int>(length));
  }

  HeadlessScreen screen;
};

Rgb pixel(const Sprite& s, int x, int y) {
  const std::uint8_t* p = s.pixels + (static_cast<std::size_t>(y) * static_cast<std::size_t>(s.width) + x) * 4;
  return {p[0], p[1], p[2]};
}

TEST_P(PictureLoad, MakesAnOpaqueSpriteOfThePicturesSize) {
  const Case& c = GetParam();
  const Bytes bytes = c.make();
  ASSERT_EQ(load(bytes, bytes.size()), 1);
  const Sprite* s = sprite_find(1000);
  ASSERT_NE(s, nullptr);
  ASSERT_EQ(s->width, c.width);
  ASSERT_EQ(s->height, c.height);
  EXPECT_EQ(pixel(*s, 0, 0), c.top_left);
  EXPECT_EQ(pixel(*s, c.width - 1, c.height - 1), c.bottom_right);
  for (int i = 0; i < c.width * c.height; ++i) ASSERT_EQ(s->pixels[i * 4 + 3], 255) << "pixel " << i;
}

TEST_P(PictureLoad, TruncatedOrCorruptedDataLeavesTheNumberEmpty) {
  const Case& c = GetParam();
  const Bytes bytes = c.make();
  // Five bytes short, not one: a BMP missing only the padding of its last row still holds the whole
  // picture, and SDL's reader takes it (measured with the 1- and 4-bit fixtures).
  for (std::size_t keep : {bytes.size() - 5, bytes.size() / 2, std::size_t{12}}) {
    SCOPED_TRACE("kept " + std::to_string(keep) + " of " + std::to_string(bytes.size()) + " bytes");
    ASSERT_EQ(load(bytes, bytes.size()), 1);  // a sprite to be replaced
    EXPECT_EQ(load(bytes, keep), 0);
    EXPECT_EQ(sprite_find(1000), nullptr);
  }
  Bytes corrupted = bytes;
  corrupted[c.damage_at] = c.damage;
  EXPECT_EQ(load(corrupted, corrupted.size()), 0) << "damaged byte " << c.damage_at;
  EXPECT_EQ(sprite_find(1000), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Decoders, PictureLoad, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PictureLoadMemory, NullOrUnknownDataMakesNoSprite) {
  HeadlessScreen screen;
  picture_register_bmp();
  picture_register_j2k();
  picture_register_png();
  EXPECT_EQ(sprite_load_memory(1000, nullptr, 10197), 0);
  const Bytes text(64, 'x');
  auto block = std::make_unique<std::uint8_t[]>(text.size());
  std::memcpy(block.get(), text.data(), text.size());
  LogCapture log;
  EXPECT_EQ(sprite_load_memory(1000, block.get(), 64), 0);
  EXPECT_EQ(log.messages, std::vector<std::string>{"picture: no decoder takes the data"});
  EXPECT_EQ(sprite_find(1000), nullptr);
  // A BMP signature with a reserved word set is no BMP, and nothing else takes it either.
  Bytes b = bmp_24bit();
  b[6] = 1;
  auto block2 = std::make_unique<std::uint8_t[]>(b.size());
  std::memcpy(block2.get(), b.data(), b.size());
  EXPECT_EQ(sprite_load_memory(1000, block2.get(), static_cast<int>(b.size())), 0);
  picture_release();
}

// Small files whose headers declare a huge picture, each made from a fixture above: the decoder
// refuses them on the header, before it allocates for the pixels. The memory service sees every
// allocation for a picture (and refuses the large ones here, so that a fault costs no memory);
// OpenJPEG's own allocations it does not see, so the JPEG 2000 decoder must say why it refused.
struct DeclaredTooLarge {
  const char* name;
  std::function<Bytes()> make;
  std::vector<std::string> messages;
};

Bytes with_be32(Bytes b, std::initializer_list<std::size_t> offsets, std::uint32_t v) {
  for (std::size_t at : offsets)
    for (int i = 0; i < 4; ++i) b[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (24 - 8 * i));
  return b;
}

TEST(PictureLoadMemory, AHugeDeclaredSizeIsRefusedBeforeThePixelsAreAllocated) {
  const std::string refused = "picture: the decoder refused the data";
  const DeclaredTooLarge cases[] = {
      // Width and height (offsets 18 and 22) of the 24-bit BMP: 16384 x 16384 in 78 bytes.
      {"bmp_16384_square",
       [] {
         Bytes b = bmp_24bit();
         put32(b, 18, 16384);
         put32(b, 22, 16384);
         return b;
       },
       {refused}},
      // IHDR's width and height (offsets 16 and 20) of the 5 x 3 RGB file.
      {"png_16384_square",
       [] {
         Bytes b = with_be32(png(2, 8), {16, 20}, 16384);
         png_fix_crcs(b);
         return b;
       },
       {"png: the declared rows cannot fit in the data", refused}},
      // SIZ's Xsiz, Ysiz, XTsiz and YTsiz (offsets 8, 12, 24, 28): one tile of 16384 x 16384, each
      // side within the limit, the pixels not.
      {"j2k_16384_square",
       [] {
         return with_be32(j2k(3, 8), {8, 12, 24, 28}, 16384);
       },
       {"j2k: the declared picture is too large", refused}},
      {"j2k_20000_wide",
       [] {
         return with_be32(j2k(3, 8), {8, 24}, 20000);
       },
       {"j2k: the declared picture is too large", refused}},
  };
  for (const DeclaredTooLarge& c : cases) {
    SCOPED_TRACE(c.name);
    HeadlessScreen screen;
    picture_register_bmp();
    picture_register_j2k();
    picture_register_png();
    const Bytes file = c.make();
    auto block = std::make_unique<std::uint8_t[]>(file.size());
    std::memcpy(block.get(), file.data(), file.size());
    std::size_t largest = 0;
    memory_set_allocation_hook([&](const AllocationRequest& r) {
      largest = std::max(largest, r.bytes);
      return r.bytes <= (std::size_t{1} << 20);
    });
    LogCapture log;
    EXPECT_EQ(sprite_load_memory(1000, block.get(), static_cast<int>(file.size())), 0);
    memory_set_allocation_hook({});
    EXPECT_EQ(log.messages, c.messages);
    EXPECT_LE(largest, std::size_t{1} << 20) << "asked for " << largest << " bytes";
    EXPECT_EQ(sprite_find(1000), nullptr);
    picture_release();
  }
}

TEST(PictureLoadMemory, AGreyCodestreamIsRefused) {
  HeadlessScreen screen;
  picture_register_j2k();
  const Bytes grey = j2k(1, 8);
  ASSERT_GT(grey.size(), 4u);
  LogCapture log;
  EXPECT_EQ(sprite_load_memory(1000, grey.data(), static_cast<int>(grey.size())), 0);
  EXPECT_EQ(log.messages, std::vector<std::string>{"picture: the decoder refused the data"});
  picture_release();
}

// The same file loaded with its picture decoded ahead (or the decode ahead asked for where no
// thread starts) gives what the load in place gives: the result, the sprite's pixels, the failures
// in their order, and every allocation request, refused or not, in its place.
enum class Way { in_place, ahead, no_threads, thread_refused, thread_without_memory };

struct Loaded {
  int result = -1;
  Bytes pixels;  // the sprite's, empty without one
  std::vector<std::string> messages;
  std::vector<std::string> requests;  // the services asked, "picture thread" left out
  long thread_starts = 0;
  long thread_joins = 0;
};

// Loads `loaded` after asking for `hinted` to be decoded ahead (unless in place), with the memory
// service refusing the requests of `refused_service`.
Loaded load_by(Way way, const Bytes& hinted, const Bytes& loaded, const std::string& refused_service) {
  Loaded out;
  HeadlessScreen screen;
  screen.side.threads = way != Way::no_threads;
  screen.side.thread_possible = way != Way::thread_refused;
  picture_register_bmp();
  picture_register_j2k();
  picture_register_png();
  memory_set_allocation_hook([&](const AllocationRequest& r) {
    if (std::string(r.service) == "picture thread") return way != Way::thread_without_memory;
    out.requests.emplace_back(r.service);
    return r.service != refused_service;
  });
  {
    LogCapture log;
    if (way != Way::in_place) picture_decode_ahead(hinted);
    auto block = std::make_unique<std::uint8_t[]>(loaded.size());
    std::memcpy(block.get(), loaded.data(), loaded.size());
    out.result = sprite_load_memory(1000, block.get(), static_cast<int>(loaded.size()));
    out.messages = log.messages;
  }
  memory_set_allocation_hook({});
  if (const Sprite* s = sprite_find(1000))
    out.pixels.assign(s->pixels, s->pixels + static_cast<std::size_t>(s->width) * s->height * 4);
  const auto& calls = screen.side.calls;
  out.thread_starts = std::count(calls.begin(), calls.end(), "thread_start");
  out.thread_joins = std::count(calls.begin(), calls.end(), "thread_join");
  picture_release();
  return out;
}

void expect_same(const Loaded& got, const Loaded& want) {
  EXPECT_EQ(got.result, want.result);
  EXPECT_EQ(got.pixels, want.pixels);
  EXPECT_EQ(got.messages, want.messages);
  EXPECT_EQ(got.requests, want.requests);
}

TEST(PictureAhead, GivesWhatTheDecodeInPlaceGivesForEveryFileGoodOrDamaged) {
  struct File {
    std::string name;
    Bytes bytes;
    bool good;
  };
  std::vector<File> files;
  for (const Case& c : kCases) {
    Bytes file = c.make();
    files.push_back({std::string(c.name) + " half", Bytes(file.begin(), file.begin() + static_cast<long>(file.size() / 2)), false});
    Bytes damaged = file;
    damaged[c.damage_at] = c.damage;
    files.push_back({std::string(c.name) + " damaged", damaged, false});
    files.push_back({c.name, std::move(file), true});
  }
  files.push_back({"j2k grey", j2k(1, 8), false});
  files.push_back({"j2k 16384 square", with_be32(j2k(3, 8), {8, 12, 24, 28}, 16384), false});
  files.push_back({"text", Bytes(64, 'x'), false});
  const struct {
    Way way;
    const char* name;
    long thread_starts, thread_joins;
  } ways[] = {{Way::ahead, "ahead", 1, 1},
              {Way::no_threads, "no threads", 0, 0},
              {Way::thread_refused, "thread refused", 1, 0},
              {Way::thread_without_memory, "no memory for the thread", 0, 0}};
  for (const File& f : files) {
    // Refused: nothing, the decoded pixels (JPEG 2000 and BMP), PNG's, the sprite's.
    for (const std::string refused : {"", "picture", "image", "sprite"}) {
      SCOPED_TRACE(f.name + ", refused: " + refused);
      const Loaded in_place = load_by(Way::in_place, f.bytes, f.bytes, refused);
      ASSERT_EQ(in_place.thread_starts, 0);
      if (refused.empty()) {
        ASSERT_EQ(in_place.result, f.good ? 1 : 0);
      }
      for (const auto& w : ways) {
        SCOPED_TRACE(w.name);
        const Loaded got = load_by(w.way, f.bytes, f.bytes, refused);
        expect_same(got, in_place);
        EXPECT_EQ(got.thread_starts, w.thread_starts);
        EXPECT_EQ(got.thread_joins, w.thread_joins);
      }
    }
  }
}

// Which thread decodes, and how often: a decoder of its own that takes every file and gives a 1 x 1
// picture of the file's first byte.
struct DecodeCount {
  int decodes = 0;
  bool off_the_main_thread = false;
};
DecodeCount counted;
const std::thread::id main_thread = std::this_thread::get_id();

PictureDecoder counting_decoder() {
  return {[](std::span<const std::uint8_t>) { return true; },
          [](std::span<const std::uint8_t> data, Image& out) {
            ++counted.decodes;
            counted.off_the_main_thread |= std::this_thread::get_id() != main_thread;
            out.width = out.height = 1;
            out.rgb.assign(3, data[0]);
            return true;
          }};
}

TEST(PictureAhead, TheFileIsDecodedOnceOnItsThreadAndTheLoadTakesThatPicture) {
  for (const bool threads : {true, false}) {
    SCOPED_TRACE(threads ? "threads" : "no threads");
    HeadlessScreen screen;
    screen.side.threads = threads;
    picture_register(counting_decoder());
    counted = {};
    const Bytes file = {77, 1, 2};
    picture_decode_ahead(file);
    ASSERT_EQ(sprite_load_memory(1000, file.data(), static_cast<int>(file.size())), 1);
    EXPECT_EQ(counted.decodes, 1);
    EXPECT_EQ(counted.off_the_main_thread, threads);
    ASSERT_NE(sprite_find(1000), nullptr);
    EXPECT_EQ(sprite_find(1000)->pixels[0], 77);
    picture_release();
  }
}

TEST(PictureAhead, OtherBytesThanThoseDecodedAheadAreDecodedInPlace) {
  const Bytes hinted = j2k(3, 8), loaded = png(2, 8);
  const Loaded in_place = load_by(Way::in_place, loaded, loaded, "");
  const Loaded got = load_by(Way::ahead, hinted, loaded, "");
  ASSERT_EQ(in_place.result, 1);
  expect_same(got, in_place);
  // The decode ahead went with that load: the thread was waited for there, not at the release.
  EXPECT_EQ(got.thread_joins, 1);
}

}  // namespace
