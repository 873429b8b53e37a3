#include "ui/UiTestHelpers.h"

#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

struct Shot {
    int exitCode = -1;
    QString output;
    QString errors;
};

Shot runShot(const QStringList& arguments) {
    QProcess process;
    process.start(QStringLiteral(QV_SHOT_PATH), arguments);
    process.waitForFinished(60000);
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAllStandardOutput()), QString::fromUtf8(process.readAllStandardError())};
}

QStringList targets() {
    const Shot listed = runShot({QStringLiteral("--list")});
    EXPECT_EQ(listed.exitCode, 0) << listed.errors.toStdString();
    QStringList names;
    for (const QString& line : listed.output.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        names << line.section(QLatin1Char(' '), 0, 0);
    }
    return names;
}

// The mean lightness of an image, 0 to 255.
int meanLightness(const QImage& image) {
    qint64 sum = 0;
    for (int y = 0; y < image.height(); y += 4) {
        for (int x = 0; x < image.width(); x += 4) {
            sum += image.pixelColor(x, y).lightness();
        }
    }
    const qint64 samples = ((image.height() + 3) / 4) * ((image.width() + 3) / 4);
    return static_cast<int>(sum / std::max<qint64>(samples, 1));
}

TEST(QvShot, RendersEveryTargetInBothAppearances) {
    const QStringList names = targets();
    ASSERT_FALSE(names.isEmpty());
    QTemporaryDir dir;
    for (const QString& name : names) {
        int lightness[2] = {0, 0};
        int index = 0;
        for (const char* appearance : {"light", "dark"}) {
            SCOPED_TRACE(QStringLiteral("%1 %2").arg(name, QLatin1String(appearance)).toStdString());
            const QString out = dir.filePath(QStringLiteral("%1-%2.png").arg(name, QLatin1String(appearance)));
            const Shot shot = runShot(
                {name, QStringLiteral("--appearance"), QLatin1String(appearance), QStringLiteral("--out"), out});
            ASSERT_EQ(shot.exitCode, 0) << shot.errors.toStdString();
            const QImage image(out);
            ASSERT_FALSE(image.isNull());
            // A real picture: many colours, not a blank or single-colour surface.
            EXPECT_GT(distinctColours(image), 20);
            lightness[index++] = meanLightness(image);
        }
        // The dark picture is darker as a whole.
        EXPECT_LT(lightness[1] + 40, lightness[0]) << name.toStdString();
    }
}

TEST(QvShot, TakesSizeScaleAndEntriesAndRefusesWhatItCannotDo) {
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("sized.png"));
    const Shot sized =
        runShot({QStringLiteral("sidebar"), QStringLiteral("--size"), QStringLiteral("220x500"),
                 QStringLiteral("--scale"), QStringLiteral("2"), QStringLiteral("--entries"), QStringLiteral("0"),
                 QStringLiteral("--appearance"), QStringLiteral("dark"), QStringLiteral("--out"), out});
    ASSERT_EQ(sized.exitCode, 0) << sized.errors.toStdString();
    EXPECT_EQ(QImage(out).size(), QSize(440, 1000));

    const struct {
        QStringList arguments;
        const char* why;
    } refusals[] = {
        {{QStringLiteral("no-such-page"), QStringLiteral("--out"), dir.filePath(QStringLiteral("x.png"))},
         "unknown target"},
        {{QStringLiteral("sidebar")}, "no output file"},
        {{QStringLiteral("sidebar"), QStringLiteral("--size"), QStringLiteral("wide"), QStringLiteral("--out"),
          dir.filePath(QStringLiteral("x.png"))},
         "size without WxH"},
        {{QStringLiteral("sidebar"), QStringLiteral("--appearance"), QStringLiteral("sepia"), QStringLiteral("--out"),
          dir.filePath(QStringLiteral("x.png"))},
         "unknown appearance"},
        {{QStringLiteral("sidebar"), QStringLiteral("--out"), QStringLiteral("/proc/no/such/dir/x.png")},
         "unwritable output"},
    };
    for (const auto& refusal : refusals) {
        SCOPED_TRACE(refusal.why);
        const Shot shot = runShot(refusal.arguments);
        EXPECT_NE(shot.exitCode, 0);
        EXPECT_FALSE(shot.errors.isEmpty());
    }
}

}  // namespace
