/*
 * Formats fractions as one-decimal text in the locale's decimal separator, rounds integer
 * quotients half to even, and turns user input into printable text for messages. FormatOneDecimal
 * reads the separator on every call, so a locale change between calls shows up in its output.
 * NamedInput keeps well-formed UTF-8 sequences whole by asking Utf8Length at each byte from 0x80
 * up, and escapes every other unprintable byte.
 */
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
    // The sign moves to num so that d is positive below.
    if (den < 0) num = -num, den = -den;
    bool negative = num < 0;
    std::uint64_t n = static_cast<std::uint64_t>(negative ? -num : num);
    std::uint64_t d = static_cast<std::uint64_t>(den);
    // Tenths, rounded half away from zero on the exact quotient.
    std::uint64_t tenths = (n * 20 + d) / (2 * d);
    // The minus is dropped when the value rounds to zero: -1/40 gives 0.0, not -0.0.
    std::string out = (negative && tenths) ? "-" : "";
    out += std::to_string(tenths / 10);
    out += DecimalSeparator();
    out += static_cast<char>('0' + tenths % 10);
    return out;
}

std::int64_t RoundHalfEven(std::int64_t num, std::int64_t den) {
    std::int64_t q = num / den, r = num % den;
    // Division truncates toward zero; this makes q the floor and r 0..den-1. For example, -7/2
    // gives q -3, r -1, then r 1, q -4; the half tie keeps the even -4.
    if (r < 0) r += den, --q;
    if (2 * r > den || (2 * r == den && (q & 1))) ++q;
    return q;
}

namespace {

// The length of the UTF-8 sequence at text[at], or 0 when none starts there
// (a stray continuation byte, an overlong or surrogate form, a cut sequence).
std::size_t Utf8Length(std::string_view text, std::size_t at) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    std::size_t length = 0;
    unsigned char low = 0x80, high = 0xBF; // the second byte's range
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        // The narrowed second-byte ranges reject overlong forms after E0 and F0, surrogates after
        // ED, and code points past U+10FFFF after F4.
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        return 0;
    }
    // A sequence cut by the end of the text is refused before any byte past the end is read.
    if (at + length > text.size()) return 0;
    if (byte(at + 1) < low || byte(at + 1) > high) return 0;
    for (std::size_t i = 2; i < length; ++i)
        if (byte(at + i) < 0x80 || byte(at + i) > 0xBF) return 0;
    return length;
}

} // namespace

std::string NamedInput(std::string_view text) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    std::size_t characters = 0;
    for (std::size_t at = 0; at < text.size();) {
        // Characters, not bytes, are counted; the cut and "..." come only when input remains past
        // the limit.
        if (characters == kNamedInputLength) return out + "...";
        const unsigned char c = static_cast<unsigned char>(text[at]);
        if (c >= 0x20 && c < 0x7F) {
            out += static_cast<char>(c);
            ++at;
        } else if (const std::size_t n = c >= 0x80 ? Utf8Length(text, at) : 0) {
            out.append(text.substr(at, n));
            at += n;
        } else {
            out += "\\x";
            out += kHex[c >> 4];
            out += kHex[c & 0xF];
            ++at;
        }
        ++characters;
    }
    return out;
}

} // namespace quorvel
