// Diagnostics for support: with QUORVEL_TRACE=1 the trace and memo lines and the
// window's texts go to standard error; otherwise the program writes nothing.
#pragma once

#include <string>
#include <string_view>

#include "window_model.h"

namespace quorvel {

// True when the environment variable QUORVEL_TRACE is exactly "1".
bool TraceRequested();

// Writes prefix, line and a newline to standard error in one piece and flushes.
void TraceLine(std::string_view prefix, std::string_view line);

// Also hands each traced line, newline included, to mirror: a front end's
// second channel, such as a debugger's output on Windows. nullptr stops it.
using TraceMirror = void (*)(std::string_view text);
void SetTraceMirror(TraceMirror mirror);

// Writes "view: " and the texts as JSON whenever they differ from the last
// texts written, so that consecutive view lines always differ.
class ViewTracer {
  public:
    void Trace(const WindowModel& view);

  private:
    std::string last_;
};

} // namespace quorvel
