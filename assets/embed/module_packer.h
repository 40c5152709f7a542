// Packing the tracker module with the LZMA SDK's one-call encoder: 5 property bytes, then the raw
// stream, no length field and no end marker. The program knows the unpacked length. The module
// packs to the same bytes with each SDK version the build takes (module_packer.cpp says how).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

// Fixed encoder settings, so that the same module always packs to the same bytes.
inline constexpr int module_pack_level = 9;
inline constexpr std::uint32_t module_pack_dictionary = 1u << 16;

// The packed module; empty when the encoder fails.
std::vector<std::uint8_t> pack_module(std::span<const std::uint8_t> module);
// Any bytes (the carried face) packed in the same format with the encoder's normal parse, which
// packs smaller but not to the same bytes in every SDK version, and a dictionary of `dictionary`
// bytes (a dictionary as large as the input packs a larger file best; the one-call decoder needs
// no room for it).
std::vector<std::uint8_t> pack_bytes(std::span<const std::uint8_t> bytes, std::uint32_t dictionary);
// Unpacks `length` bytes from a packed module (the build checks its own output with it);
// nothing when the data is invalid or runs out before `length` bytes.
std::optional<std::vector<std::uint8_t>> unpack_module(std::span<const std::uint8_t> packed, std::size_t length);
