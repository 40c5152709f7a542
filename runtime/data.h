// The embedded data area and the data cursor that reads zero-terminated UTF-16 strings from it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

// Makes `area` the data area and puts the cursor at its beginning.
void data_set_area(std::span<const std::uint8_t> area);
// Sets the cursor to `label`, a byte offset into the data area.
void data_restore(std::size_t label);
// The cursor's byte offset into the data area.
std::size_t data_cursor();
// Copies the code units from the cursor up to the next zero unit and moves the cursor past it.
// Stops at the end of the data area: never reads past it.
std::u16string data_read_string();
// True when no code unit is left at the cursor.
bool data_at_end();

// The string at byte `at` of `area` as the data cursor reads one (up to its zero unit, nothing past
// the area's end), with `at` moved past it; for a reader with a cursor of its own.
std::u16string data_string_at(std::span<const std::uint8_t> area, std::size_t& at);
// True when no code unit is left at byte `at` of `area`.
bool data_end_at(std::span<const std::uint8_t> area, std::size_t at);
