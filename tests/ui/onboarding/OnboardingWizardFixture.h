#pragma once

// The first-run wizard of a test on the session's X server, over a real settings file and store file in
// the test's own folder and a controller whose downloads go to a loopback server the test starts: how
// the wizard tests open it, find its pages, press its buttons and read what it stored.
#include "../TestViewEnvironment.h"
#include "core/OnboardingProbes.h"
#include "core/SettingsKeys.h"
#include "recognition/ModelDownloader.h"
#include "recognition/TranscriptionModel.h"
#include "support/Eventually.h"
#include "support/Fixtures.h"
#include "support/LoopbackHttpServer.h"
#include "support/SqliteProbe.h"
#include "ui/onboarding/DefaultModelInstaller.h"
#include "ui/onboarding/OnboardingModel.h"
#include "ui/onboarding/OnboardingView.h"
#include "ui/onboarding/WizardNavigationBar.h"
#include "ui/settings/PlainTextButton.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

inline QByteArray tinyModel() {
    QFile file(Fixtures::path(QStringLiteral("speech/for-tests-ggml-tiny.bin")));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return file.readAll();
}

class OnboardingWizardFixture : public ::testing::Test {
public:
    OnboardingWizardFixture() : m_env(homeIn(m_home)) { m_env.hotkeys(); }

    // A settings file and a store file in the test's own folder, as a user's are.
    static TestViewEnvironment::Home homeIn(const QTemporaryDir& home) {
        QDir().mkpath(home.filePath(QStringLiteral("app")));
        return {home.filePath(QStringLiteral("defaults.json")), home.filePath(QStringLiteral("app"))};
    }

    void TearDown() override {
        m_view.reset();
        // A download the test left under way (its server gone, or stalled) ends now, at the transfer's
        // quiet limit at the latest, while the controller it reports to still exists: no suspended task
        // outlives it.
        m_env.clock().advanceSeconds(ModelDownloader::kTransferTimeoutSeconds * 2);
        EXPECT_TRUE(eventually([this] {
            QCoreApplication::processEvents();
            return m_env.state().downloadProgress().isEmpty();
        })) << "a download still under way";
        FakeClock::flushQueuedWork();
    }

    // A new wizard (as a restart or Re-run makes one) asking `desktop`.
    OnboardingView& open(OnboardingProbes& desktop) {
        m_view.reset();
        m_view = std::make_unique<OnboardingView>(m_env.view(), &desktop);
        m_view->resize(950, 730);
        m_view->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(m_view.get()));
        // The bar's keys belong to the active window, as a user's keys do.
        m_view->activateWindow();
        if (!QTest::qWaitForWindowActive(m_view.get(), 2000)) {
            QApplication::setActiveWindow(m_view.get());
        }
        return *m_view;
    }

    OnboardingModel& model() { return m_view->model(); }
    int step() { return model().currentStep(); }
    template <typename Page>
    Page* page() {
        auto* shown = qobject_cast<Page*>(m_view->page());
        EXPECT_NE(shown, nullptr) << "step " << step();
        return shown;
    }
    WizardNavigationBar& bar() { return *m_view->navigationBar(); }

    // A user's click, which comes once the page it is meant for has been seen: the clock first moves past
    // the moment after a page change in which the wizard holds clicks off.
    void click(QWidget* button) {
        ASSERT_NE(button, nullptr);
        ASSERT_TRUE(button->isVisible());
        for (QWidget* up = button; up != nullptr; up = up->parentWidget()) {
            if (auto* wizard = qobject_cast<OnboardingView*>(up)) {
                // A moment past it: seconds in steps of the clock's own may leave a nanosecond to wait.
                if (const double left = wizard->clickGuardLeft(); left > 0) {
                    advance(left + 0.001);
                }
                break;
            }
        }
        QTest::mouseClick(button, Qt::LeftButton);
    }
    void clickContinue() { click(bar().continueButton()); }
    void key(Qt::Key key) { QTest::keyClick(m_view->page(), key); }
    void advance(double seconds) {
        m_env.clock().advanceSeconds(seconds);
        QCoreApplication::processEvents();
    }
    void goTo(int target) {
        while (step() < target) {
            const int before = step();
            model().goForward();
            ASSERT_EQ(step(), before + 1) << "stuck on step " << before;
        }
    }

    // Serves the recommended model at the controller's download address, checked against its own digest.
    LocalModel serveModel(LoopbackHttpServer& server, LoopbackHttpServer::FileOptions options = {}) {
        const QByteArray bytes = tinyModel();
        m_env.defaults().setString(QString::fromLatin1(kModelDownloadBaseAddressKey),
                                   server.url(QStringLiteral("/models/")).toString());
        const QString digest = QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha1).toHex());
        m_env.state().realDownload = [digest](LocalModel catalogued) {
            catalogued.sha1 = digest;
            return catalogued;
        };
        const LocalModel model = *DefaultModelInstaller::recommendedModel();
        server.serveBytes(QStringLiteral("/models/") + model.name + QStringLiteral(".bin"), bytes, options);
        return model;
    }
    // Serves the recommended model that stops halfway: its download starts and stays under way.
    LocalModel serveStallingModel(LoopbackHttpServer& server) {
        LoopbackHttpServer::FileOptions stalling;
        stalling.stallAfter = tinyModel().size() / 2;
        return serveModel(server, stalling);
    }

    // The recommended model's file in the models folder, as an earlier run left it.
    void putModelOnDisk() {
        const LocalModel recommended = *DefaultModelInstaller::recommendedModel();
        QFile file(QDir(m_env.state().modelsDirectory()).filePath(recommended.name + QStringLiteral(".bin")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(tinyModel());
        file.close();
        m_env.state().loadAvailableModels();
    }
    // The recommended model on disk and current, as a finished download leaves it: a dictation could run.
    void useModelOnDisk() {
        putModelOnDisk();
        m_env.state().setDefaultTranscriptionModel(*DefaultModelInstaller::recommendedModel());
        ASSERT_TRUE(m_env.state().hasUsableModel());
    }
    // A new wizard whose default model is under way from `server` and stays so, its first share arrived.
    void openWhileTheModelDownloads(LoopbackHttpServer& server, OnboardingProbes& desktop) {
        serveStallingModel(server);
        open(desktop);
        advance(OnboardingModel::kDownloadStartSeconds);
        ASSERT_TRUE(eventually([&] { return model().installer().progress() > 0; }));
    }

    QString storePath() const { return m_home.filePath(QStringLiteral("app/default.store")); }
    // "trigger|replacement|source" of every stored rule, read from the file past the code under test.
    QStringList storedRules() {
        SqliteProbe probe(storePath());
        QStringList rules;
        for (const QVariantList& row : probe.rows(QStringLiteral(
                 "SELECT originalText, replacementText, sourceRaw FROM WordReplacement ORDER BY originalText"))) {
            rules << row.at(0).toString() + QLatin1Char('|') + row.at(1).toString() + QLatin1Char('|') +
                         row.at(2).toString();
        }
        return rules;
    }

    QTemporaryDir m_home;
    TestViewEnvironment m_env;
    std::unique_ptr<OnboardingView> m_view;
};
