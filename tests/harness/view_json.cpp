/*
 * Turns JSON text into objects and decides whether a view shows what a test expects. In strict
 * mode the whole object must be equal. Otherwise SameBody compares only three fields and grid rows
 * 1 to 3.
 */
#include "view_json.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLatin1String>

namespace quorvel::e2e {

QJsonObject ParseJson(const std::string& text) {
    return QJsonDocument::fromJson(QByteArray::fromStdString(text)).object();
}

std::string Str(const QJsonObject& o, const char* key) {
    return o.value(QLatin1String(key)).toString().toStdString();
}

bool SameBody(const QJsonObject& actual, const QJsonObject& expected) {
    for (const char* key : {"hand", "info", "caption"})
        if (actual.value(QLatin1String(key)) != expected.value(QLatin1String(key))) return false;
    const QJsonArray a = actual.value(QLatin1String("grid")).toArray();
    const QJsonArray b = expected.value(QLatin1String("grid")).toArray();
    // A grid that does not have exactly four rows fails, even when both grids are alike.
    if (a.size() != 4 || b.size() != 4) return false;
    for (int row = 1; row < 4; ++row)
        if (a[row] != b[row]) return false;
    return true;
}

bool Shows(const QJsonObject& actual, const Expected& e) {
    return e.strict ? actual == e.view : SameBody(actual, e.view);
}

} // namespace quorvel::e2e
