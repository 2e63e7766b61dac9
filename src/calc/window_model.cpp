/*
 * Turns a WindowModel into a single JSON object of its visible texts, turns an Equity into a JSON
 * object, and formats a fraction as percentage text. ViewJson passes every text through
 * AppendJsonString, which escapes it, and appends the EquityJson object only while the model holds
 * an equity. Numbers go through to_chars, so the output does not depend on the locale.
 */
#include "window_model.h"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "format.h"

namespace quorvel {

namespace {
void AppendJsonString(std::string& out, const std::string& s) {
    out += '"';
    for (unsigned char ch : s) {
        switch (ch) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (ch < 0x20) {
                char buf[8];
                std::snprintf(buf, sizeof buf, "\\u%04x", ch);
                out += buf;
            } else {
                out += static_cast<char>(ch);
            }
        }
    }
    out += '"';
}
} // namespace

std::string ViewJson(const WindowModel& view) {
    std::string out = "{\"hand\": ";
    AppendJsonString(out, view.lblHand);
    out += ", \"info\": ";
    AppendJsonString(out, view.lblInfo);
    out += ", \"caption\": ";
    AppendJsonString(out, view.Caption);
    out += ", \"position\": ";
    AppendJsonString(out, view.labPosition);
    out += ", \"grid\": [";
    // Rows are the outer arrays even though the model is indexed [column][row], so each inner
    // array reads the ten cells of one row across the columns.
    for (int row = 0; row < kGridRows; ++row) {
        out += row ? ", [" : "[";
        for (int col = 0; col < kGridCols; ++col) {
            if (col) out += ", ";
            AppendJsonString(out, view.Cells(col, row));
        }
        out += ']';
    }
    out += ']';
    if (view.equity) out += ", \"equity\": " + EquityJson(*view.equity);
    out += '}';
    return out;
}

namespace {
// The shortest text that reads back as the same double; "." whatever the locale.
std::string JsonNumber(double x) {
    char buf[32];
    const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, x);
    // A failed conversion writes 0, which keeps the JSON valid.
    return ec == std::errc() ? std::string(buf, end) : "0";
}
} // namespace

std::string EquityJson(const Equity& e) {
    return "{\"opponents\": " + std::to_string(e.opponents) +
           ", \"equity\": " + JsonNumber(e.equity) + ", \"win\": " + JsonNumber(e.win) +
           ", \"split\": " + JsonNumber(e.split) + ", \"exact\": " + (e.exact ? "true" : "false") +
           ", \"stderr\": " + JsonNumber(e.standardError) + "}";
}

std::string PercentText(double fraction) {
    // Tenths of a percent, halves away from zero, as the grid rounds.
    return FormatOneDecimal(std::llround(fraction * 1e9), 10'000'000);
}

} // namespace quorvel
