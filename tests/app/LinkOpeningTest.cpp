// The app's links clicked where nothing can open them, as on a desktop without a browser: no xdg-open and
// no browser on the PATH. Each click is told once, in a toast that names the address; the log alone would
// leave the user wondering why nothing happened.
#include "../indicators/ShownToast.h"
#include "core/NotificationManager.h"
#include "indicators/AppToast.h"
#include "indicators/AppToastPresenter.h"
#include "platform/base/UserDefaults.h"
#include "support/Eventually.h"
#include "support/FakeClock.h"
#include "support/ScopedEnvironmentVariable.h"
#include "ui/common/LinkButton.h"
#include "ui/common/LinkOpener.h"
#include "ui/history/TranscriptionDetailView.h"
#include "ui/main/SidebarHeaderLink.h"
#include "ui/models/ModelButton.h"
#include "ui/models/SystemSpeechBanner.h"
#include "updates/AboutLinkRow.h"
#include "updates/AboutView.h"

#include <QAbstractButton>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

class LinkOpeningTest : public ::testing::Test {
protected:
    LinkOpeningTest() {
        AppToast::useClock(&m_clock);
        AppToast::useDefaults(&m_defaults);
        NotificationManager::shared().dismiss();
    }
    ~LinkOpeningTest() override {
        AppToast::dismiss();
        AppToast::useClock(nullptr);
        AppToast::useDefaults(nullptr);
    }

    QTemporaryDir m_bin;  // an empty folder: the whole PATH
    const ScopedEnvironmentVariable m_path{"PATH", QFile::encodeName(m_bin.path())};
    const ScopedEnvironmentVariable m_browser{"BROWSER", std::nullopt};
    const ScopedEnvironmentVariable m_defaultBrowser{"DEFAULT_BROWSER", std::nullopt};
    QTemporaryDir m_dir;
    FakeClock m_clock;
    UserDefaults m_defaults{m_dir.filePath(QStringLiteral("defaults.json"))};
    AppToastPresenter m_toasts{NotificationManager::shared()};
};

TEST_F(LinkOpeningTest, ALinkNothingOpensIsToldOncePerClickWithItsAddress) {
    const AboutView::Links links{QStringLiteral("https://quelvox.example"), QStringLiteral("help@quelvox.example")};
    struct Case {
        const char* name;
        // Makes what the user clicks (kept alive by `keep`) and returns its click.
        std::function<std::function<void()>(std::unique_ptr<QWidget>& keep)> make;
        QString told;
    };
    const auto aboutRow = [&links](int row) {
        return [&links, row](std::unique_ptr<QWidget>& keep) -> std::function<void()> {
            auto* about = new AboutView(links, Clock::system());
            keep.reset(about);
            return [about, row] { about->linkRows().at(row)->click(); };
        };
    };
    const auto button = [](QAbstractButton* made) {
        return [made](std::unique_ptr<QWidget>& keep) -> std::function<void()> {
            keep.reset(made);
            return [made] { made->click(); };
        };
    };
    const Case cases[] = {
        {"About's Website", aboutRow(0), QStringLiteral("Couldn’t open a web browser for https://quelvox.example")},
        {"About's Support", aboutRow(1), QStringLiteral("Couldn’t open a mail app to write to help@quelvox.example")},
        {"About's Privacy Policy", aboutRow(2),
         QStringLiteral("Couldn’t open a web browser for https://quelvox.example/privacy")},
        {"the app's name above the sidebar",
         button(new SidebarHeaderLink(QImage(), QStringLiteral("https://quelvox.example"))),
         QStringLiteral("Couldn’t open a web browser for https://quelvox.example")},
        {"a link in the settings",
         button(new LinkButton(QStringLiteral("Ollama \u2197"), QUrl(QStringLiteral("https://ollama.example")))),
         QStringLiteral("Couldn’t open a web browser for https://ollama.example")},
        {"the speech package's page",
         [](std::unique_ptr<QWidget>& keep) -> std::function<void()> {
             auto* banner = new SystemSpeechBanner();
             keep.reset(banner);
             return [banner] { banner->learnButton()->click(); };
         },
         QStringLiteral("Couldn’t open a web browser for ") + SystemSpeechBanner::packageAddress().toDisplayString()},
        // A transcription shared by mail: the note does not repeat the words it carries.
        {"a transcription shared by mail",
         [](std::unique_ptr<QWidget>&) -> std::function<void()> {
             return [] { LinkOpener::open(TranscriptionDetailView::shareUrl(QStringLiteral("my dictated words"))); };
         },
         QStringLiteral("Couldn’t open a mail app")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AppToast::dismiss();
        std::unique_ptr<QWidget> kept;
        const std::function<void()> click = c.make(kept);
        QStringList notes;
        const QMetaObject::Connection watch =
            QObject::connect(&NotificationManager::shared(), &NotificationManager::noteShown,
                             [&notes](const QString& title, NotificationType, double) { notes << title; });
        for (int clicks = 1; clicks <= 2; ++clicks) {
            click();
            EXPECT_TRUE(eventually([&] {
                return ShownToast::now() == ShownToast{c.told, NotificationType::error};
            })) << (ShownToast::now() ? ShownToast::now()->message.toStdString() : "no toast");
            EXPECT_EQ(notes, QStringList(clicks, c.told)) << "one note for each click";
        }
        QObject::disconnect(watch);
    }
}

}  // namespace
