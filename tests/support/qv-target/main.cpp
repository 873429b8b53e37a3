#include "QvTargetWindow.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QIcon>
#include <QPixmap>
#include <QProcess>

#include <cstdio>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

// qv-target [--class NAME] [--slow-paste MS] [--terminal] [--desktop-file ID] [--gtk-application-id ID]
//           [--icon-colour NAME]:
// see QvTargetWindow.
int main(int argc, char** argv) {
    // The class is both halves of WM_CLASS; Qt takes the instance half from -name or RESOURCE_NAME.
    QString windowClass = QStringLiteral("qv-target");
    for (int i = 1; i + 1 < argc; ++i) {
        if (qstrcmp(argv[i], "--class") == 0) {
            windowClass = QString::fromLocal8Bit(argv[i + 1]);
        }
    }
    qputenv("RESOURCE_NAME", windowClass.toLocal8Bit());
    QApplication::setApplicationName(windowClass);
    // Qt's Wayland platform binds the compositor's globals while the application starts and keeps them to
    // the end, so a sanitized build would report them as leaked at every exit of this window.
#if defined(__SANITIZE_ADDRESS__)
    __lsan_disable();
#endif
    QApplication app(argc, argv);
#if defined(__SANITIZE_ADDRESS__)
    __lsan_enable();
#endif

    QCommandLineParser parser;
    parser.addOption({QStringLiteral("class"), QStringLiteral("WM_CLASS of the window"), QStringLiteral("name")});
    parser.addOption({QStringLiteral("slow-paste"), QStringLiteral("delay of a paste"), QStringLiteral("ms")});
    parser.addOption({QStringLiteral("terminal"), QStringLiteral("paste with Ctrl+Shift+V only")});
    parser.addOption({QStringLiteral("desktop-file"), QStringLiteral("announce a desktop-file id (KDE's property)"),
                      QStringLiteral("id")});
    parser.addOption(
        {QStringLiteral("gtk-application-id"), QStringLiteral("announce a GTK application id"), QStringLiteral("id")});
    parser.addOption(
        {QStringLiteral("icon-colour"), QStringLiteral("a window icon of one colour"), QStringLiteral("name")});
    parser.process(app);
    // On Wayland the desktop-file id is the window's app id, which Qt takes from here.
    if (parser.isSet(QStringLiteral("desktop-file"))) {
        QGuiApplication::setDesktopFileName(parser.value(QStringLiteral("desktop-file")));
    }
    if (parser.isSet(QStringLiteral("icon-colour"))) {
        QPixmap pixmap(32, 32);
        pixmap.fill(QColor(parser.value(QStringLiteral("icon-colour"))));
        QApplication::setWindowIcon(QIcon(pixmap));
    }

    QvTargetWindow::Options options;
    options.slowPasteMs = parser.value(QStringLiteral("slow-paste")).toInt();
    options.terminal = parser.isSet(QStringLiteral("terminal"));
    QvTargetWindow window(options);
    window.show();
    // Qt itself sets neither property: xprop writes them on the window, as GTK and KDE programs have them.
    const QList<std::pair<QString, QString>> properties{
        {QStringLiteral("_KDE_NET_WM_DESKTOP_FILE"), parser.value(QStringLiteral("desktop-file"))},
        {QStringLiteral("_GTK_APPLICATION_ID"), parser.value(QStringLiteral("gtk-application-id"))}};
    for (const auto& [property, value] : properties) {
        if (!value.isEmpty() && QGuiApplication::platformName() == QLatin1String("xcb")) {
            QProcess::execute(QStringLiteral("xprop"),
                              {QStringLiteral("-id"), QString::number(window.winId()), QStringLiteral("-f"), property,
                               QStringLiteral("8u"), QStringLiteral("-set"), property, value});
        }
    }
    std::fputs("{\"ready\":true}\n", stdout);
    std::fflush(stdout);
    return QApplication::exec();
}
