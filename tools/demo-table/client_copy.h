// The client folder the table runs from. Quorvel finds a client's folder and
// kind through the path of the executable that owns the table window, and the
// kernel reports that path with symbolic links resolved, so an EmpirePoker
// table has to run from a real copy in a folder named after that client.
#pragma once

#include <string>

namespace quorvel::demo {

// Set in the copy's environment: a copy that still is not in an EmpirePoker
// folder stops instead of copying itself again.
inline constexpr const char* kReexecVariable = "QUORVEL_DEMO_REEXEC";

// Path of the running executable, as other processes see it.
std::string SelfExePath();

// The folder of a path, with its trailing "/".
std::string FolderOf(const std::string& path);

// True when the path holds "EMPIRE" in any letter case: Quorvel then reads
// the EmpirePoker images.
bool PathNamesEmpire(const std::string& path);

// Copies the executable and its EmpirePoker deck into
// <base>/quorvel-demo-<uid>/EmpirePoker/, reusing that private folder when it
// is ours. Returns the copy's path, or empty with the reason in error.
std::string MakeEmpireCopy(const std::string& selfExe, const std::string& base, std::string& error);

// Makes the copy under $XDG_RUNTIME_DIR, else $TMPDIR or /tmp, and executes it
// with the same arguments (same process id). Returns only on failure, with
// the reason.
std::string ReexecFromEmpireCopy(const std::string& selfExe, char** argv);

} // namespace quorvel::demo
