// qv-shot: renders one page, panel or state of Quelvox to a PNG, offscreen, over demo data.
//
//   qv-shot <target> --size WxH --appearance light|dark [--scale 2] [--entries N] --out shot.png
//   qv-shot --list

#include "ShotEnvironment.h"
#include "ShotTargets.h"
#include "platform/UserDefaults.h"
#include "ui/common/Appearance.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QPixmap>
#include <QWidget>

#include <cstdio>
#include <memory>
#include <optional>

namespace {

constexpr int kDefaultEntries = 14;
// Long enough for page fades and first layouts to finish before the picture is taken.
constexpr int kSettleMilliseconds = 400;
// The most a target that loads on its own may take to be ready.
constexpr int kReadyMilliseconds = 5000;

struct Options {
    QString target;
    std::optional<QSize> size;
    QString appearance = QStringLiteral("light");
    double scale = 1.0;
    std::optional<int> entries;
    QString out;
    bool list = false;
};

int usage(const char* problem) {
    std::fprintf(stderr,
                 "qv-shot: %s\n"
                 "usage: qv-shot <target> --size WxH --appearance light|dark [--scale 2] [--entries N] "
                 "--out shot.png\n"
                 "       qv-shot --list\n",
                 problem);
    return 2;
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
std::optional<Options> parse(int argc, char* argv[], const char** problem) {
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
        } else if (argument == QLatin1String("--out")) {
            const auto text = value();
            if (!text) {
                *problem = "--out takes a file name";
                return std::nullopt;
            }
            options.out = *text;
        } else if (argument.startsWith(QLatin1String("--"))) {
            *problem = "unknown option";
            return std::nullopt;
        } else if (options.target.isEmpty()) {
            options.target = argument;
        } else {
            *problem = "one target at a time";
            return std::nullopt;
        }
    }
    if (!options.list && (options.target.isEmpty() || options.out.isEmpty())) {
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

void settle() {
    QDeadlineTimer deadline(kSettleMilliseconds);
    while (!deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

}  // namespace

int main(int argc, char* argv[]) {
    const char* problem = "";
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
    const QSize size = options->size.value_or(target->size);
    if (size.isEmpty()) {
        widget->adjustSize();
    } else {
        widget->resize(size);
    }
    widget->show();
    settle();
    if (target->ready) {
        const QDeadlineTimer limit(kReadyMilliseconds);
        while (!target->ready(widget.get()) && !limit.hasExpired()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        }
        settle();
    }

    const QPixmap picture = widget->grab();
    if (!picture.save(options->out, "PNG")) {
        std::fprintf(stderr, "qv-shot: cannot write %s\n", qPrintable(options->out));
        return 1;
    }
    std::printf("%s\n", qPrintable(QFileInfo(options->out).absoluteFilePath()));
    return 0;
}
