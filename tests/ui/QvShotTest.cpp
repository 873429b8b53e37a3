#include "support/ProcessWaits.h"
#include "ui/UiTestHelpers.h"

#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

namespace {

struct Shot {
    int exitCode = -1;
    QString errors;
};

// How many pixels of two pictures of one size differ.
int differingPixels(const QImage& first, const QImage& second) {
    const QImage a = first.convertToFormat(QImage::Format_RGB32);
    const QImage b = second.convertToFormat(QImage::Format_RGB32);
    int differing = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            differing += a.pixel(x, y) != b.pixel(x, y) ? 1 : 0;
        }
    }
    return differing;
}

// Runs the tool once for each list of arguments, all at the same time: a shot spends most of its time
// waiting for its page to settle, so the shots of one target cost about the time of one.
std::vector<Shot> runShots(const std::vector<QStringList>& argumentLists) {
    std::vector<std::unique_ptr<QProcess>> processes;
    for (const QStringList& arguments : argumentLists) {
        processes.push_back(std::make_unique<QProcess>());
        processes.back()->start(QStringLiteral(QV_SHOT_PATH), arguments);
    }
    std::vector<Shot> shots;
    for (std::size_t i = 0; i < processes.size(); ++i) {
        QProcess& process = *processes[i];
        SCOPED_TRACE("qv-shot " + argumentLists[i].join(QLatin1Char(' ')).toStdString());
        if (!expectFinished(process, 60000)) {
            killAndWait(process);
            shots.push_back({-1, QStringLiteral("the shot did not finish")});
            continue;
        }
        shots.push_back({process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
                         QString::fromUtf8(process.readAllStandardError())});
    }
    return shots;
}

Shot runShot(const QStringList& arguments) {
    return runShots({arguments}).front();
}

// The tool's own target table, read when the cases are registered (before any Qt object exists), so
// every target becomes a case of its own and the cases run side by side.
std::vector<std::string> listedTargets() {
    std::vector<std::string> names;
    FILE* list = ::popen(QV_SHOT_PATH " --list", "r");
    if (list == nullptr) {
        return names;
    }
    char line[512];
    while (std::fgets(line, sizeof line, list) != nullptr) {
        std::string name(line);
        name = name.substr(0, name.find_first_of(" \t\n"));
        if (!name.empty()) {
            names.push_back(name);
        }
    }
    ::pclose(list);
    return names;
}

// The mean lightness of an image, 0 to 255.
int meanLightness(const QImage& image) {
    qint64 sum = 0;
    qint64 samples = 0;
    for (int y = 0; y < image.height(); y += 4) {
        for (int x = 0; x < image.width(); x += 4) {
            sum += image.pixelColor(x, y).lightness();
            ++samples;
        }
    }
    return static_cast<int>(sum / std::max<qint64>(samples, 1));
}

// What did not fit, a line each, from the tool's errors.
std::string unfitTexts(const Shot& shot) {
    QStringList unfit;
    for (const QString& line : shot.errors.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        if (line.startsWith(QStringLiteral("qv-shot: "))) {
            unfit << line;
        }
    }
    return unfit.join(QLatin1Char('\n')).toStdString();
}

class QvShotTarget : public ::testing::TestWithParam<std::string> {};

// Each target as a real picture in light and in dark, and every text of it fitting where it is drawn
// (TextFit: not cut, not squeezed to fewer lines than it takes, not drawn over another) at the design
// size and with a 16-pixel desktop font. What does not fit is named in the failure, a line each.
TEST_P(QvShotTarget, RendersInEachAppearanceAndEveryTextFitsAtBothSizes) {
    const QString name = QString::fromStdString(GetParam());
    QTemporaryDir dir;
    const QString light = dir.filePath(QStringLiteral("light.png"));
    const QString dark = dir.filePath(QStringLiteral("dark.png"));
    const std::vector<Shot> shots = runShots({
        {name, QStringLiteral("--appearance"), QStringLiteral("light"), QStringLiteral("--out"), light,
         QStringLiteral("--check-text")},
        {name, QStringLiteral("--appearance"), QStringLiteral("dark"), QStringLiteral("--out"), dark},
        {name, QStringLiteral("--check-text"), QStringLiteral("--font-size"), QStringLiteral("16")},
    });

    for (const auto& [out, isDark, shot] : {std::tuple{light, false, shots[0]}, std::tuple{dark, true, shots[1]}}) {
        SCOPED_TRACE(isDark ? "dark" : "light, text at the design size");
        ASSERT_EQ(shot.exitCode, 0) << shot.errors.toStdString();
        const QImage image(out);
        ASSERT_FALSE(image.isNull());
        // A real picture: many colours, not a blank or single-colour surface.
        EXPECT_GT(distinctColours(image), 20);
        // Drawn in the appearance asked for: mostly light, or mostly dark.
        if (isDark) {
            EXPECT_LT(meanLightness(image), 128);
        } else {
            EXPECT_GT(meanLightness(image), 128);
        }
    }
    EXPECT_EQ(shots[2].exitCode, 0) << "with a 16-pixel desktop font:\n" << unfitTexts(shots[2]);
}

INSTANTIATE_TEST_SUITE_P(EveryTarget, QvShotTarget, ::testing::ValuesIn(listedTargets()),
                         [](const ::testing::TestParamInfo<std::string>& param) {
                             std::string name = param.param;
                             for (char& c : name) {
                                 if (!std::isalnum(static_cast<unsigned char>(c))) {
                                     c = '_';
                                 }
                             }
                             return name;
                         });

TEST(QvShot, ListsTargetsAndTakesSizeScaleAndEntries) {
    ASSERT_FALSE(listedTargets().empty());
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("sized.png"));
    const Shot sized = runShot({QStringLiteral("sidebar"), QStringLiteral("--size"), QStringLiteral("220x500"),
                                QStringLiteral("--scale"), QStringLiteral("2"), QStringLiteral("--entries"),
                                QStringLiteral("0"), QStringLiteral("--dark"), QStringLiteral("--out"), out});
    ASSERT_EQ(sized.exitCode, 0) << sized.errors.toStdString();
    EXPECT_EQ(QImage(out).size(), QSize(440, 1000));
    EXPECT_LT(meanLightness(QImage(out)), 128);
}

// A popup keeps its own size: asked for a window's size, the picture has that size with the popup as
// it looks on its own in the middle, not stretched to fill it.
TEST(QvShot, APopupAskedForALargerSizeIsCentredAtItsOwn) {
    QTemporaryDir dir;
    const QString natural = dir.filePath(QStringLiteral("natural.png"));
    const QString large = dir.filePath(QStringLiteral("large.png"));
    for (const QString& appearance : {QStringLiteral("light"), QStringLiteral("dark")}) {
        SCOPED_TRACE(appearance.toStdString());
        const Shot own = runShot(
            {QStringLiteral("feedback"), QStringLiteral("--appearance"), appearance, QStringLiteral("--out"), natural});
        ASSERT_EQ(own.exitCode, 0) << own.errors.toStdString();
        const Shot sized = runShot({QStringLiteral("feedback"), QStringLiteral("--size"), QStringLiteral("950x730"),
                                    QStringLiteral("--appearance"), appearance, QStringLiteral("--out"), large});
        ASSERT_EQ(sized.exitCode, 0) << sized.errors.toStdString();
        EXPECT_TRUE(sized.errors.contains(QStringLiteral("centred"))) << sized.errors.toStdString();

        const QImage form(natural);
        const QImage picture(large);
        ASSERT_EQ(picture.size(), QSize(950, 730));
        ASSERT_LT(form.width(), 950);
        ASSERT_LT(form.height(), 730);
        const QRect middle(QPoint((950 - form.width()) / 2, (730 - form.height()) / 2), form.size());
        // The same form (give or take the text cursor, which may blink between the two pictures) ...
        EXPECT_LT(differingPixels(picture.copy(middle), form), form.width() * form.height() / 100);
        // ... on the window colour.
        EXPECT_EQ(picture.pixel(0, 0), picture.pixel(949, 729));
        EXPECT_EQ(picture.pixel(0, 0), form.pixel(0, 0));
    }
}

TEST(QvShot, RefusesWhatItCannotDo) {
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("x.png"));
    const struct {
        QStringList arguments;
        const char* why;
        const char* said;  // what the message names
    } refusals[] = {
        {{QStringLiteral("no-such-page"), QStringLiteral("--out"), out}, "unknown target", "no-such-page"},
        {{QStringLiteral("sidebar")}, "no output file", "--out"},
        {{QStringLiteral("sidebar"), QStringLiteral("--size"), QStringLiteral("wide"), QStringLiteral("--out"), out},
         "size without WxH",
         "WIDTHxHEIGHT"},
        {{QStringLiteral("sidebar"), QStringLiteral("--appearance"), QStringLiteral("sepia"), QStringLiteral("--out"),
          out},
         "unknown appearance",
         "light or dark"},
        {{QStringLiteral("sidebar"), QStringLiteral("--sepia"), QStringLiteral("--out"), out},
         "unknown option",
         "--sepia"},
        {{QStringLiteral("sidebar"), QStringLiteral("shot.png")}, "file without --out", "shot.png"},
        {{QStringLiteral("sidebar"), QStringLiteral("--out"), QStringLiteral("/proc/no/such/dir/x.png")},
         "unwritable output",
         "/proc/no/such/dir/x.png"},
        // Smaller than the widget can be: the least it takes is named, not a picture of another size.
        {{QStringLiteral("main-window"), QStringLiteral("--size"), QStringLiteral("800x600"), QStringLiteral("--out"),
          out},
         "window below its minimum size",
         "at least 950x"},
        {{QStringLiteral("feedback"), QStringLiteral("--size"), QStringLiteral("200x600"), QStringLiteral("--out"),
          out},
         "popup narrower than its fixed width",
         "at least 300x"},
    };
    for (const auto& refusal : refusals) {
        SCOPED_TRACE(refusal.why);
        const Shot shot = runShot(refusal.arguments);
        EXPECT_NE(shot.exitCode, 0);
        EXPECT_TRUE(shot.errors.contains(QString::fromUtf8(refusal.said))) << shot.errors.toStdString();
    }
    EXPECT_FALSE(QFile::exists(out)) << "a refused shot writes no picture";
}

}  // namespace
