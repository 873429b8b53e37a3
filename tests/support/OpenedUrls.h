#pragma once

#include <QList>
#include <QObject>
#include <QStringList>
#include <QUrl>

// Takes the desktop's place for the schemes given while it lives: every address the code under test
// opens (through the platform layer or QDesktopServices) is kept here instead of starting a browser or a
// mail program.
class OpenedUrls : public QObject {
    Q_OBJECT

public:
    explicit OpenedUrls(QStringList schemes = {QStringLiteral("https"), QStringLiteral("http"),
                                               QStringLiteral("mailto")});
    ~OpenedUrls() override;

    QList<QUrl> urls;

public Q_SLOTS:
    void open(const QUrl& url);

private:
    QStringList m_schemes;
};
