/*
 * Writes trace lines to standard error, mirrors each one to an optional second channel, and drops
 * view snapshots whose JSON matches the previous one.
 */
#include "trace.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace quorvel {

namespace {
TraceMirror traceMirror = nullptr;
} // namespace

bool TraceRequested() {
    const char* value = std::getenv("QUORVEL_TRACE");
    return value && std::strcmp(value, "1") == 0;
}

void TraceLine(std::string_view prefix, std::string_view line) {
    std::string out;
    out.reserve(prefix.size() + line.size() + 1);
    // The whole line is built first so that one fwrite puts it out in one piece, with the newline
    // included for the mirror too.
    out.append(prefix).append(line).push_back('\n');
    std::fwrite(out.data(), 1, out.size(), stderr);
    std::fflush(stderr);
    if (traceMirror) traceMirror(out);
}

void SetTraceMirror(TraceMirror mirror) {
    traceMirror = mirror;
}

void ViewTracer::Trace(const WindowModel& view) {
    std::string json = ViewJson(view);
    // Comparing the full JSON text means any change in any text produces a new line, and an
    // unchanged view produces none.
    if (json == last_) return;
    last_ = std::move(json);
    TraceLine("view: ", last_);
}

} // namespace quorvel
