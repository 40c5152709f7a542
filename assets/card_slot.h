// A card's data as bytes a program reads rather than compiles: its data area, the figures that
// find the blocks and files in it and its words, behind a marker. A page carries these bytes as
// text and a Windows program in a slot of fixed capacity, so a card can be written without a
// compiler; the program reads them back with every figure checked against the bytes it holds.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "assets/card_data.h"

// The marker the bytes begin with (16 bytes, no terminator).
inline constexpr char card_slot_marker[] = "snowcard data 1\n";
inline constexpr std::size_t card_slot_marker_size = sizeof card_slot_marker - 1;
// The marker and the sixteen 32-bit little-endian figures after it.
inline constexpr std::size_t card_slot_header_size = card_slot_marker_size + 16 * 4;

// The card's data as slot bytes: the marker, the figures, the odd-row word, the even-row word and
// the data area.
std::vector<std::uint8_t> card_slot_bytes(const CardData& data);

// The slot bytes as a page carries them: base64 (the standard alphabet, '=' padding), one line.
std::string card_slot_text(std::span<const std::uint8_t> bytes);

// Decodes a page's slot text into `bytes`. Spaces, tabs and line breaks anywhere are skipped. False,
// with `why` set and `bytes` untouched, on a character that is not a base64 digit, a '=' before
// the last group's end, a digit after it, text that ends inside a group of four, or a last group
// with bits set beyond its bytes: each text decodes one way or not at all.
bool card_slot_from_text(std::string_view text, std::vector<std::uint8_t>& bytes, std::string& why);

// Reads slot bytes into `data`, whose area and words then point into `slot` (which must outlive
// them). False, with `why` set and `data` untouched, when the bytes do not begin with the marker,
// end before the figures say, or hold a figure the card could not use safely: a block or file
// outside the area, a payload larger than the buffer it is decoded into, a word size outside the
// card's sizes; or a card that breaks a rule the build step keeps (card_slot_rules.h: a picture of
// another size or form than its rules give, read from its header; a word longer than its room
// holds), which only an edited slot holds. Bytes after the data area (the rest of a slot's
// capacity) are ignored.
bool card_slot_read(std::span<const std::uint8_t> slot, CardData& data, std::string& why);

// A program's slot: this marker, then room for card data, program_slot_capacity bytes in all. The
// build gives a program its slot with nothing after the marker; a maker writes a card's data there,
// in the program's file, in place (program_slot_fill). The marker's text is in the program only
// in its slot: the code that reads the slot never compares it.
inline constexpr char program_slot_marker[] = "snowcard slot 1\n";
inline constexpr std::size_t program_slot_marker_size = sizeof program_slot_marker - 1;
inline constexpr std::size_t program_slot_capacity = 512 * 1024;

// The card data in a program's slot (the bytes after its marker), or `compiled` when the slot
// holds none that reads; a slot that holds card data the reader refuses says why under the
// diagnostic channel.
CardData program_card_data(std::span<const std::uint8_t> slot, const CardData& compiled);

// The card data in a page's slot text, decoded into `bytes` (which must outlive the data), or
// `compiled` when the text is empty, does not decode or holds no card data that reads; text that
// does not decode, or card data refused, says why under the diagnostic channel.
CardData page_card_data(std::string_view text, std::vector<std::uint8_t>& bytes, const CardData& compiled);
