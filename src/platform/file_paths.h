// Paths of a Windows program's files on a case-sensitive file system.
#pragma once

#include <filesystem>
#include <string>

namespace quorvel::platform {

// A file system path from UTF-8 text, and back. Paths travel as UTF-8 in the
// program; on Windows a plain string would be taken in the ANSI code page.
std::filesystem::path PathFromUtf8(const std::string& utf8);
std::string Utf8FromPath(const std::filesystem::path& path);

// path itself when it exists; otherwise the existing path that differs from it
// only in the letter case of its components (Windows programs and their files
// under Wine do not care about case); otherwise path unchanged.
std::string ResolvePathNoCase(const std::string& path);

} // namespace quorvel::platform
