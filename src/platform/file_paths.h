// Paths of a Windows program's files on a case-sensitive file system.
#pragma once

#include <string>

namespace quorvel::platform {

// path itself when it exists; otherwise the existing path that differs from it
// only in the letter case of its components (Windows programs and their files
// under Wine do not care about case); otherwise path unchanged.
std::string ResolvePathNoCase(const std::string& path);

} // namespace quorvel::platform
