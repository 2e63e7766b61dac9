#include "window_model.h"

#include <cstdio>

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
    for (int row = 0; row < kGridRows; ++row) {
        out += row ? ", [" : "[";
        for (int col = 0; col < kGridCols; ++col) {
            if (col) out += ", ";
            AppendJsonString(out, view.Cells(col, row));
        }
        out += ']';
    }
    out += "]}";
    return out;
}

} // namespace quorvel
