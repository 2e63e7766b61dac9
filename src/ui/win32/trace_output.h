// Where the trace lines of QUORVEL_TRACE=1 go on Windows: the debugger's
// output, and standard error when the program has one.
#pragma once

namespace quorvel {

// Connects standard error to the redirected handle the program was started
// with, or else to the console of the program that started it, in binary mode
// so that lines end in "\n" as on the other systems; and mirrors every trace
// line to OutputDebugStringW.
void RouteTraceOutput();

} // namespace quorvel
