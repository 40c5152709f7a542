// LZMA packing for the music block. Single-threaded (_7ZIP_ST) with fixed properties, so the
// output depends on the module alone: lc 3, lp 0, pb 2 (properties byte 0x5D), a 64 KiB
// dictionary that holds any module the block can carry.
#include "assets/embed/module_packer.h"

#include <cstdlib>

#include <lzma/LzmaDec.h>
#include <lzma/LzmaEnc.h>

#include "runtime/lzma_allocator.h"

std::vector<std::uint8_t> pack_module(std::span<const std::uint8_t> module) {
  return pack_bytes(module, module_pack_dictionary);
}

std::vector<std::uint8_t> pack_bytes(std::span<const std::uint8_t> module, std::uint32_t dictionary) {
  CLzmaEncProps props;
  LzmaEncProps_Init(&props);
  props.level = module_pack_level;
  props.dictSize = dictionary;
  props.lc = 3;
  props.lp = 0;
  props.pb = 2;
  props.numThreads = 1;
  props.writeEndMark = 0;

  // Incompressible data grows by a few percent at most; the margin covers small inputs.
  std::vector<std::uint8_t> out(LZMA_PROPS_SIZE + module.size() + module.size() / 2 + 1024);
  SizeT stream_length = out.size() - LZMA_PROPS_SIZE;
  SizeT props_size = LZMA_PROPS_SIZE;
  const SRes result = LzmaEncode(out.data() + LZMA_PROPS_SIZE, &stream_length, module.data(), module.size(),
                                 &props, out.data(), &props_size, 0, nullptr, &lzma_allocator, &lzma_allocator);
  if (result != SZ_OK || props_size != LZMA_PROPS_SIZE) return {};
  out.resize(LZMA_PROPS_SIZE + stream_length);
  return out;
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
