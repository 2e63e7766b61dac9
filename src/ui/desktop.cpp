#include "desktop.h"

#include <QDesktopServices>
#include <QFont>
#include <QUrl>

namespace quorvel {

namespace {
UrlOpener& Opener() {
    static UrlOpener opener;
    return opener;
}
} // namespace

bool OpenDesktopUrl(const QUrl& url) {
    if (Opener()) return Opener()(url);
    return QDesktopServices::openUrl(url);
}

void SetUrlOpener(UrlOpener opener) {
    Opener() = std::move(opener);
}

void UseFontSubstitutes() {
    // Liberation Sans has Arial's metrics; MS Sans Serif and Tahoma are close
    // to it in width. DejaVu Sans shares Verdana's wide proportions.
    QFont::insertSubstitutions("Arial", {"Liberation Sans", "Arimo", "DejaVu Sans"});
    QFont::insertSubstitutions("MS Sans Serif", {"Liberation Sans", "Arimo", "DejaVu Sans"});
    QFont::insertSubstitutions("Tahoma", {"Liberation Sans", "Arimo", "DejaVu Sans"});
    QFont::insertSubstitutions("Verdana", {"DejaVu Sans", "Liberation Sans"});
}

} // namespace quorvel
