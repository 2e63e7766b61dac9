#include "format.h"

#include <clocale>
#include <cstdlib>

namespace quorvel {

std::string DecimalSeparator() {
    const std::lconv* lc = std::localeconv();
    if (!lc || !lc->decimal_point || !*lc->decimal_point) return ".";
    return lc->decimal_point;
}

std::string FormatOneDecimal(std::int64_t num, std::int64_t den) {
    if (den < 0) num = -num, den = -den;
    bool negative = num < 0;
    std::uint64_t n = static_cast<std::uint64_t>(negative ? -num : num);
    std::uint64_t d = static_cast<std::uint64_t>(den);
    // Tenths, rounded half away from zero on the exact quotient.
    std::uint64_t tenths = (n * 20 + d) / (2 * d);
    std::string out = (negative && tenths) ? "-" : "";
    out += std::to_string(tenths / 10);
    out += DecimalSeparator();
    out += static_cast<char>('0' + tenths % 10);
    return out;
}

std::int64_t RoundHalfEven(std::int64_t num, std::int64_t den) {
    std::int64_t q = num / den, r = num % den;
    if (r < 0) r += den, --q;
    if (2 * r > den || (2 * r == den && (q & 1))) ++q;
    return q;
}

} // namespace quorvel
