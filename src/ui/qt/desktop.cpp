/*
 * Routes desktop requests through one process-wide opener that tests can replace, and prepares
 * fonts and forms to match a pixel layout drawn with Windows faces. OpenDesktopUrl uses the
 * installed opener when one is set and QDesktopServices otherwise. MakeWhiteForm builds on
 * PixelFont.
 */
#include "desktop.h"

#include <QDesktopServices>
#include <QFont>
#include <QPalette>
#include <QUrl>
#include <QWidget>

namespace quorvel {

namespace {
// A function-local static exists before its first use from any translation unit. It starts empty,
// and an empty opener means the desktop's own handler is used.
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

QFont PixelFont(const char* family, int pixels, bool bold) {
    QFont font(QString::fromLatin1(family));
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

void MakeWhiteForm(QWidget* form, int width, int height) {
    form->setFixedSize(width, height);
    QPalette pal = form->palette();
    pal.setColor(QPalette::Window, Qt::white);
    pal.setColor(QPalette::WindowText, Qt::black);
    form->setPalette(pal);
    form->setAutoFillBackground(true);
    form->setFont(PixelFont("MS Sans Serif", 11));
}

} // namespace quorvel
