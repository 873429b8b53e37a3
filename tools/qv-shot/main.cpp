// qv-shot: renders one page, panel or state of Quelvox to a PNG, offscreen, over demo data.
//
//   qv-shot <target> [--size WxH] [--appearance light|dark | --light | --dark] [--scale 2] [--entries N]
//           [--font-size PX] [--check-text] --out shot.png
//   qv-shot <target> [options] --check-text
//   qv-shot --list
//
// A picture has the size asked for. A widget that cannot grow to it (a popup keeps its own size, a
// panel may have a largest size) is drawn at the size it takes, centred on the window colour; a size
// smaller than the widget can take is refused, naming the least it needs. --font-size draws as on a
// desktop whose font is that many pixels (the text styles grow with it). --check-text names, one line
// each on the standard error, every text of the target that does not fit where it is drawn (TextFit), and
// exits with 3 when there is one; the picture is then optional.

#include "ShotEnvironment.h"
#include "ShotTargets.h"
#include "platform/backends/DesktopBackendChooser.h"
#include "platform/base/UserDefaults.h"
#include "ui/common/Appearance.h"
#include "ui/common/TextFit.h"
#include "ui/main/AppIcon.h"

#include <QApplication>
#include <QEventLoop>
#include <QFileInfo>
#include <QFont>
#include <QPainter>
#include <QPixmap>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <functional>
#include <memory>
#include <optional>

#if defined(__SANITIZE_ADDRESS__)
// A picture is of one moment: what it shows under way (a download, a send, a question waiting for its
// answer) is still under way, and so left, when the tool ends. Leaks are checked by the tests of the pages
// and their parts, not at this tool's exit; the sanitizers' other checks stay on.
extern "C" __attribute__((visibility("default"), used)) int __lsan_is_turned_off() {
    return 1;
}
#endif

namespace {

constexpr int kDefaultEntries = 14;
// Long enough for page fades and first layouts to finish before the picture is taken.
constexpr int kSettleMilliseconds = 400;
// The most a target that loads on its own may take to be ready.
constexpr int kReadyMilliseconds = 5000;
// Nested layouts ask in turn: a few rounds reach from the innermost to the window.
constexpr int kLayoutRounds = 8;
// The exit status of --check-text when a text does not fit.
constexpr int kTextDoesNotFit = 3;

struct Options {
    QString target;
    std::optional<QSize> size;
    QString appearance = QStringLiteral("light");
    double scale = 1.0;
    std::optional<int> entries;
    std::optional<int> fontPixels;
    QString out;
    bool list = false;
    bool checkText = false;
};

int usage(const QString& problem) {
    std::fprintf(stderr,
                 "qv-shot: %s\n"
                 "usage: qv-shot <target> [--size WxH] [--appearance light|dark | --light | --dark] [--scale 2] "
                 "[--entries N] [--font-size PX] [--check-text] --out shot.png\n"
                 "       qv-shot --list\n",
                 qPrintable(problem));
    return 2;
}

QString sizeText(const QSize& size) {
    return QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
}

std::optional<QSize> parseSize(const QString& text) {
    const QStringList parts = text.split(QLatin1Char('x'));
    if (parts.size() != 2) {
        return std::nullopt;
    }
    bool okWidth = false;
    bool okHeight = false;
    const int width = parts[0].toInt(&okWidth);
    const int height = parts[1].toInt(&okHeight);
    if (!okWidth || !okHeight || width <= 0 || height <= 0) {
        return std::nullopt;
    }
    return QSize(width, height);
}

// Reads the arguments before the QApplication exists (the scale must be in the environment first).
std::optional<Options> parse(int argc, char* argv[], QString* problem) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        const QString argument = QString::fromLocal8Bit(argv[i]);
        const auto value = [&]() -> std::optional<QString> {
            if (i + 1 >= argc) {
                return std::nullopt;
            }
            return QString::fromLocal8Bit(argv[++i]);
        };
        if (argument == QLatin1String("--list")) {
            options.list = true;
        } else if (argument == QLatin1String("--check-text")) {
            options.checkText = true;
        } else if (argument == QLatin1String("--light") || argument == QLatin1String("--dark")) {
            options.appearance = argument.mid(2);
        } else if (argument == QLatin1String("--size")) {
            const auto text = value();
            options.size = text ? parseSize(*text) : std::nullopt;
            if (!options.size) {
                *problem = "--size takes WIDTHxHEIGHT, e.g. 950x730";
                return std::nullopt;
            }
        } else if (argument == QLatin1String("--appearance")) {
            const auto text = value();
            if (!text || (*text != QLatin1String("light") && *text != QLatin1String("dark"))) {
                *problem = "--appearance takes light or dark";
                return std::nullopt;
            }
            options.appearance = *text;
        } else if (argument == QLatin1String("--scale")) {
            const auto text = value();
            bool ok = false;
            options.scale = text ? text->toDouble(&ok) : 0.0;
            if (!ok || options.scale < 0.5 || options.scale > 4.0) {
                *problem = "--scale takes a factor from 0.5 to 4";
                return std::nullopt;
            }
        } else if (argument == QLatin1String("--entries")) {
            const auto text = value();
            bool ok = false;
            const int count = text ? text->toInt(&ok) : -1;
            if (!ok || count < 0) {
                *problem = "--entries takes a count of 0 or more";
                return std::nullopt;
            }
            options.entries = count;
        } else if (argument == QLatin1String("--font-size")) {
            const auto text = value();
            bool ok = false;
            const int pixels = text ? text->toInt(&ok) : -1;
            if (!ok || pixels < 6 || pixels > 48) {
                *problem = "--font-size takes the desktop font's size in pixels, 6 to 48";
                return std::nullopt;
            }
            options.fontPixels = pixels;
        } else if (argument == QLatin1String("--out")) {
            const auto text = value();
            if (!text) {
                *problem = "--out takes a file name";
                return std::nullopt;
            }
            options.out = *text;
        } else if (argument.startsWith(QLatin1String("--"))) {
            *problem = QStringLiteral("unknown option %1").arg(argument);
            return std::nullopt;
        } else if (options.target.isEmpty()) {
            options.target = argument;
        } else {
            *problem =
                QStringLiteral("\"%1\" after the target \"%2\": one target at a time, and the file goes after --out")
                    .arg(argument, options.target);
            return std::nullopt;
        }
    }
    if (!options.list && (options.target.isEmpty() || (options.out.isEmpty() && !options.checkText))) {
        *problem = "a target and --out are needed";
        return std::nullopt;
    }
    return options;
}

const ShotTarget* findTarget(const QString& name) {
    for (const ShotTarget& target : shotTargets()) {
        if (target.name == name) {
            return &target;
        }
    }
    return nullptr;
}

// Runs the event loop until `done` holds or the time is up, asleep between events: the tests start the
// tool several hundred times, and a loop that only polled kept a core busy for all of every wait.
void runEventsUntil(const std::function<bool()>& done, int milliseconds) {
    if (done()) {
        return;
    }
    QEventLoop loop;
    QTimer check;
    check.setInterval(10);
    QObject::connect(&check, &QTimer::timeout, &loop, [&] {
        if (done()) {
            loop.quit();
        }
    });
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    check.start();
    loop.exec();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void settle() {
    runEventsUntil([] { return false; }, kSettleMilliseconds);
}

// Lays out whatever changed last (an answer that came in while settling): on a busy machine the layouts'
// requests could still be waiting, and the picture and the text check would catch a page half laid out.
void finishLayouts() {
    for (int round = 0; round < kLayoutRounds; ++round) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
}

}  // namespace

int main(int argc, char* argv[]) {
    QString problem;
    const std::optional<Options> options = parse(argc, argv, &problem);
    if (!options) {
        return usage(problem);
    }
    if (options->list) {
        for (const ShotTarget& target : shotTargets()) {
            const QString size = target.size.isEmpty()
                                     ? QStringLiteral("natural")
                                     : QStringLiteral("%1x%2").arg(target.size.width()).arg(target.size.height());
            std::printf("%-28s %-9s %s\n", qPrintable(target.name), qPrintable(size), qPrintable(target.description));
        }
        return 0;
    }
    const ShotTarget* target = findTarget(options->target);
    if (target == nullptr) {
        std::fprintf(stderr, "qv-shot: no target named \"%s\" (see qv-shot --list)\n", qPrintable(options->target));
        return 2;
    }

    ShotEnvironment::prepareProcess(options->scale);
    QApplication::setApplicationName(QStringLiteral("Quelvox"));
    QApplication::setOrganizationDomain(QStringLiteral("quelvox.com"));
    QApplication app(argc, argv);
    QApplication::setWindowIcon(AppIcon::icon());
    if (options->fontPixels) {
        QFont font = QApplication::font();
        font.setPixelSize(*options->fontPixels);
        QApplication::setFont(font);
    }
    DesktopBackendChooser::install();

    UserDefaults::standard().setString(Appearance::modeKey, options->appearance);
    Appearance::follow(UserDefaults::standard());

    ShotEnvironment environment(target->entries.value_or(options->entries.value_or(kDefaultEntries)));
    if (!environment.seeded()) {
        std::fprintf(stderr, "qv-shot: the demo entries could not be stored\n");
        return 1;
    }
    std::unique_ptr<QWidget> widget(target->make(environment));
    if (!widget) {
        std::fprintf(stderr, "qv-shot: target \"%s\" built nothing\n", qPrintable(target->name));
        return 1;
    }
    // The picture's size: the one asked for, else the target's, else the widget's own.
    const QSize asked = options->size.value_or(target->size);
    if (asked.isEmpty()) {
        widget->adjustSize();
    } else {
        // A widget that keeps its own size (a popup) takes no more than that; any other no more than
        // its largest size. The rest of the picture is the window colour around it.
        if (target->size.isEmpty()) {
            widget->adjustSize();
            widget->resize(asked.boundedTo(widget->size()));
        } else {
            widget->resize(asked.boundedTo(widget->maximumSize()));
        }
    }
    widget->show();
    settle();
    if (target->ready) {
        runEventsUntil([&] { return target->ready(widget.get()); }, kReadyMilliseconds);
        settle();
    }

    finishLayouts();
    int status = 0;
    if (options->checkText) {
        const QStringList unfit = TextFit::problems(widget.get());
        for (const QString& line : unfit) {
            std::fprintf(stderr, "qv-shot: %s: %s\n", qPrintable(target->name), qPrintable(line));
        }
        status = unfit.isEmpty() ? 0 : kTextDoesNotFit;
        if (options->out.isEmpty()) {
            return status;
        }
    }

    QPixmap picture = widget->grab();
    // A --size is the picture's size: a widget that cannot shrink to it is refused. A target's own
    // size only starts the widget off, and the widget may outgrow it (a window's menu bar comes on top
    // of its content).
    const bool larger = widget->width() > asked.width() || widget->height() > asked.height();
    if (!asked.isEmpty() && larger && options->size) {
        std::fprintf(stderr, "qv-shot: %s needs at least %s; asked for %s\n", qPrintable(target->name),
                     qPrintable(sizeText(widget->size().expandedTo(asked))), qPrintable(sizeText(asked)));
        return 2;
    }
    if (!asked.isEmpty() && !larger && widget->size() != asked) {
        std::fprintf(stderr, "qv-shot: %s keeps its own size, %s, centred in %s\n", qPrintable(target->name),
                     qPrintable(sizeText(widget->size())), qPrintable(sizeText(asked)));
        const qreal ratio = picture.devicePixelRatio();
        QPixmap canvas((QSizeF(asked) * ratio).toSize());
        canvas.setDevicePixelRatio(ratio);
        canvas.fill(widget->palette().color(QPalette::Window));
        QPainter painter(&canvas);
        painter.drawPixmap(QPoint((asked.width() - widget->width()) / 2, (asked.height() - widget->height()) / 2),
                           picture);
        painter.end();
        picture = canvas;
    }
    if (!picture.save(options->out, "PNG")) {
        std::fprintf(stderr, "qv-shot: cannot write %s\n", qPrintable(options->out));
        return 1;
    }
    std::printf("%s\n", qPrintable(QFileInfo(options->out).absoluteFilePath()));
    return status;
}
