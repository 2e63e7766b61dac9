// Number formatting for the grid and the labels, and user input made safe to
// name in a message.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace quorvel {

// The decimal separator of the current C locale's LC_NUMERIC ("." when unset).
std::string DecimalSeparator();

// num / den with one decimal, halves away from zero, exact (den != 0).
std::string FormatOneDecimal(std::int64_t num, std::int64_t den);

// num / den rounded to the nearest integer, halves to even (den > 0).
std::int64_t RoundHalfEven(std::int64_t num, std::int64_t den);

// How many characters of user input a message names before it cuts them off.
inline constexpr std::size_t kNamedInputLength = 40;

// User input as a message names it: control bytes (below 0x20, and 0x7F) and
// bytes that are not UTF-8 as \xNN, other letters as they are; past
// kNamedInputLength characters it is cut and ends in "...".
std::string NamedInput(std::string_view text);

} // namespace quorvel
