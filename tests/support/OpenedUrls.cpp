#include "support/OpenedUrls.h"

#include "platform/desktop/Workspace.h"

#include <QDesktopServices>

OpenedUrls::OpenedUrls(QStringList schemes) : m_schemes(std::move(schemes)) {
    for (const QString& scheme : m_schemes) {
        QDesktopServices::setUrlHandler(scheme, this, "open");
    }
    // The app opens its links through the platform layer, which runs xdg-open itself where there is one.
    Workspace::replaceOpener([this](const QUrl& url) {
        if (!m_schemes.contains(url.scheme())) {
            return false;
        }
        open(url);
        return true;
    });
}

OpenedUrls::~OpenedUrls() {
    Workspace::replaceOpener({});
    for (const QString& scheme : m_schemes) {
        QDesktopServices::unsetUrlHandler(scheme);
    }
}

void OpenedUrls::open(const QUrl& url) {
    urls.append(url);
}
