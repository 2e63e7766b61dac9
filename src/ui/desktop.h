// What the window needs of the desktop session: opening addresses and files, and
// fonts that stand in for the Windows faces the layout was drawn with.
#pragma once

#include <functional>

class QUrl;

namespace quorvel {

using UrlOpener = std::function<bool(const QUrl&)>;

// Opens a web address, a mailto: link or a local file with the user's
// preferred program. Failure is silent; the result says whether it started.
bool OpenDesktopUrl(const QUrl& url);

// Replaces the opener (tests record the addresses instead of launching
// programs); an empty opener restores the desktop's.
void SetUrlOpener(UrlOpener opener);

// Maps Arial, MS Sans Serif, Tahoma and Verdana to installed faces of close
// metrics, so texts fit the pixel layout. Call once the application exists.
void UseFontSubstitutes();

} // namespace quorvel
