// Processes and their executables, read from a Linux /proc file system.
#pragma once

#include <string>
#include <vector>

#include "desktop.h"

namespace quorvel::platform {

// Every numeric entry of procRoot with its name (comm).
std::vector<ProcessEntry> ListProcesses(const std::string& procRoot = "/proc");

// The executable of process pid from procRoot/pid/exe. For a program run by
// Wine, whose exe is Wine's loader, the Windows program's own path (the first
// word of its command line) mapped into the Wine prefix. Empty when unreadable.
std::string ProcessExePathFromProc(std::uint32_t pid, const std::string& procRoot = "/proc");

// True for the executables Wine runs a Windows program as.
bool IsWineLoader(const std::string& exePath);

// A Windows path ("C:\Poker\party.exe") as a path under the Wine prefix,
// through its dosdevices drive links and with letter case resolved; empty
// when the path has no drive letter or the drive is not mapped.
std::string WindowsPathInPrefix(const std::string& windowsPath, const std::string& prefix);

} // namespace quorvel::platform
