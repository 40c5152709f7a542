// LZMA packing for the music block and the carried font face. Single-threaded (_7ZIP_ST) with
// every property set, so that the output depends on the input alone: lc 3, lp 0, pb 2
// (properties byte 0x5D), and the dictionary the caller names.
//
// The module is packed with the encoder's fast parse (algo 0) over its binary-tree match finder.
// The SDK's normal parse (algo 1, what level 9 picks) was reworked between versions 9.22 (Debian
// 12's lzma-dev) and 25.01 (Debian 13's 7zip source): with every property equal the standard tune
// packs to 3,722 bytes in one and 3,744 in the other, for any fb, mc or hash width. The fast
// parse writes the same bytes in both (the standard tune: 4,000 bytes), so a card's data area is
// the same whichever SDK the build found; the module packer's test holds the packing to a copy
// made once, so a system whose encoder packs differently says so. The face, which is no part of
// the data area and which each release ships in its own version, keeps the normal parse: it packs
// 10 KB smaller so.
#include "assets/embed/module_packer.h"

#include <cstdlib>

#include <lzma/LzmaDec.h>
#include <lzma/LzmaEnc.h>

#include "runtime/lzma_allocator.h"

namespace {

std::vector<std::uint8_t> lzma_pack(std::span<const std::uint8_t> bytes, const CLzmaEncProps& props) {
  // Incompressible data grows by a few percent at most; the margin covers small inputs.
  std::vector<std::uint8_t> out(LZMA_PROPS_SIZE + bytes.size() + bytes.size() / 2 + 1024);
  SizeT stream_length = out.size() - LZMA_PROPS_SIZE;
  SizeT props_size = LZMA_PROPS_SIZE;
  const SRes result = LzmaEncode(out.data() + LZMA_PROPS_SIZE, &stream_length, bytes.data(), bytes.size(), &props,
                                 out.data(), &props_size, 0, nullptr, &lzma_allocator, &lzma_allocator);
  if (result != SZ_OK || props_size != LZMA_PROPS_SIZE) return {};
  out.resize(LZMA_PROPS_SIZE + stream_length);
  return out;
}

// The properties both packings share. The expected size stays unknown (the SDK's initial value):
// the SDK's versions would shrink the dictionary for a known size in different steps, and the
// dictionary is written into the property bytes.
CLzmaEncProps fixed_props(std::uint32_t dictionary) {
  CLzmaEncProps props;
  LzmaEncProps_Init(&props);
  props.level = module_pack_level;
  props.dictSize = dictionary;
  props.lc = 3;
  props.lp = 0;
  props.pb = 2;
  props.numThreads = 1;
  props.writeEndMark = 0;
  return props;
}

}  // namespace

std::vector<std::uint8_t> pack_module(std::span<const std::uint8_t> module) {
  CLzmaEncProps props = fixed_props(module_pack_dictionary);
  props.algo = 0;
  props.btMode = 1;
  props.numHashBytes = 4;
  props.fb = 273;
  props.mc = 48;
  return lzma_pack(module, props);
}

std::vector<std::uint8_t> pack_bytes(std::span<const std::uint8_t> bytes, std::uint32_t dictionary) {
  return lzma_pack(bytes, fixed_props(dictionary));
}

std::optional<std::vector<std::uint8_t>> unpack_module(std::span<const std::uint8_t> packed, std::size_t length) {
  if (packed.size() < LZMA_PROPS_SIZE) return std::nullopt;
  std::vector<std::uint8_t> out(length);
  SizeT out_length = length;
  SizeT in_length = packed.size() - LZMA_PROPS_SIZE;
  ELzmaStatus status;
  const SRes result = LzmaDecode(out.data(), &out_length, packed.data() + LZMA_PROPS_SIZE, &in_length,
                                 packed.data(), LZMA_PROPS_SIZE, LZMA_FINISH_ANY, &status, &lzma_allocator);
  if (result != SZ_OK || out_length != length) return std::nullopt;
  return out;
}
