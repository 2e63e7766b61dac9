// Number formatting for the grid and the labels.
#pragma once

#include <cstdint>
#include <string>

namespace quorvel {

// The decimal separator of the current C locale's LC_NUMERIC ("." when unset).
std::string DecimalSeparator();

// num / den with one decimal, halves away from zero, exact (den != 0).
std::string FormatOneDecimal(std::int64_t num, std::int64_t den);

// num / den rounded to the nearest integer, halves to even (den > 0).
std::int64_t RoundHalfEven(std::int64_t num, std::int64_t den);

} // namespace quorvel
