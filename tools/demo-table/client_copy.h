// The client folder the table runs from. Quorvel finds a client's folder and
// kind through the path of the executable that owns the table window, and the
// system reports that path with links resolved, so an EmpirePoker table has to
// run from a real copy in a folder named after that client.
#pragma once

#include <string>

namespace quorvel::demo {

// Set in the copy's environment: a copy that still is not in an EmpirePoker
// folder stops instead of copying itself again.
inline constexpr const char* kReexecVariable = "QUORVEL_DEMO_REEXEC";

// Path of the running executable (UTF-8), as other processes see it; empty
// when it cannot be read.
std::string SelfExePath();

// The folder of a path, with its trailing separator ("/", on Windows also "\").
std::string FolderOf(const std::string& path);

// True when the path holds "EMPIRE" in any letter case: Quorvel then reads
// the EmpirePoker images.
bool PathNamesEmpire(const std::string& path);

// Copies the executable and the EmpirePoker deck beside it into
// folder/EmpirePoker/, folder being an existing folder of this user's own.
// Files that already hold the same bytes are left alone: a table running from
// the copy keeps it, and on Windows a running program cannot be replaced.
// Returns the copy's path, or empty with the reason in error.
std::string CopyIntoEmpireFolder(const std::string& selfExe, const std::string& folder,
                                 std::string& error);

#ifdef _WIN32
// Makes the copy below the user's temporary folder and runs it with this
// process's arguments, standard handles and console, waiting for it: the
// copy's exit status, or -1 with the reason in error when it could not start.
int RunFromEmpireCopy(const std::string& selfExe, std::string& error);
#else
// Copies the executable and its EmpirePoker deck into
// <base>/quorvel-demo-<uid>/EmpirePoker/, reusing that private folder when it
// is ours. Returns the copy's path, or empty with the reason in error.
std::string MakeEmpireCopy(const std::string& selfExe, const std::string& base, std::string& error);

// Makes the copy under $XDG_RUNTIME_DIR, else $TMPDIR or /tmp, and executes it
// with the same arguments (same process id). Returns only on failure, with
// the reason.
std::string ReexecFromEmpireCopy(const std::string& selfExe, char** argv);
#endif

} // namespace quorvel::demo
