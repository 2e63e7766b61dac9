// Texts cross into Windows as UTF-16 and come back as UTF-8, the core's encoding.
// Standard types only: every Windows part of the project converts through these.
#pragma once

#include <string>
#include <string_view>

namespace quorvel {

std::wstring Widen(std::string_view utf8);
std::string Narrow(std::wstring_view utf16);

} // namespace quorvel
