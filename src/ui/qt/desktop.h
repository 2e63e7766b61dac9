// What the window needs of the desktop session: opening addresses and files, and
// fonts that stand in for the Windows faces the layout was drawn with.
#pragma once

#include <functional>

class QFont;
class QUrl;
class QWidget;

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

// A font of the given family and character height in pixels.
QFont PixelFont(const char* family, int pixels, bool bold = false);

// A fixed-size form with a white background, black text and the default
// 11-pixel MS Sans Serif font.
void MakeWhiteForm(QWidget* form, int width, int height);

} // namespace quorvel
