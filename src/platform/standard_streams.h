// The standard streams of a program started with some of them closed.
#pragma once

namespace quorvel::platform {

// Opens each of standard input, output and error that is closed on the null
// device (/dev/null, NUL), and the C streams on it, so that no file or
// connection opened later takes its place (on POSIX it would take the lowest
// free descriptor: an X connection as standard output would get the JSON
// lines); what is written there is discarded. Call it first in main.
void OpenClosedStandardStreams();

} // namespace quorvel::platform
