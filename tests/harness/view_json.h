// The window's texts as its `view:` trace line and quorvel-calc --json give
// them, and how the tests compare them.
#pragma once

#include <QJsonObject>

#include <string>

namespace quorvel::e2e {

// The object of a JSON text; empty for anything else.
QJsonObject ParseJson(const std::string& text);

// One string field; empty when missing.
std::string Str(const QJsonObject& o, const char* key);

// Made hand, status, caption and grid body (rows 1 to 3): what depends on the
// cards alone. The heading row and the selector keep what an earlier hand left.
bool SameBody(const QJsonObject& actual, const QJsonObject& expected);

// What a view must show. Strict: the whole view, as quorvel-calc prints it;
// otherwise its body alone.
struct Expected {
    QJsonObject view;
    bool strict = true;
    std::string what;
};

bool Shows(const QJsonObject& actual, const Expected& e);

} // namespace quorvel::e2e
