#pragma once

#include "insertion/AppProfileManager.h"
#include "platform/base/AppRelauncher.h"
#include "support/FakeApplicationWorkspace.h"
#include "support/FakeUpdateFramework.h"
#include "ui/TestViewEnvironment.h"
#include "ui/UiTestHelpers.h"
#include "ui/common/ConfirmationSheet.h"
#include "ui/settings/SettingsServices.h"
#include "ui/settings/SettingsView.h"
#include "updates/AppUpdaterController.h"
#include "updates/UpdateMonitor.h"

#include <QAbstractButton>
#include <QApplication>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

// A relaunch as the page asks for it, written down instead of done; `refuse` makes it fail as a missing
// program would.
class RecordingRelauncher final : public AppRelauncher {
public:
    int calls = 0;
    bool refuse = false;
    // Runs at the moment of the relaunch, to look at what was erased by then.
    std::function<void()> onRelaunch;

    Result<void, Error> relaunch() override {
        ++calls;
        if (onRelaunch) {
            onRelaunch();
        }
        if (refuse) {
            return Error{QStringLiteral("no such program")};
        }
        return {};
    }
};

// The settings page over a test environment: private settings and store, a fake clock, the real hotkey
// manager over fake global input, a profile manager of its own, a relauncher that only counts and an
// updater over a framework the test answers for.
class SettingsPageFixture : public ::testing::Test {
public:
    void SetUp() override {
        m_env = std::make_unique<TestViewEnvironment>();
        m_env->hotkeys();
        m_env->menuBarManager();
        m_profiles = std::make_unique<AppProfileManager>(m_env->defaults(), m_workspace, m_env->clock());
        makeUpdater();
    }

    void makeUpdater() {
        m_updateMonitor = std::make_unique<UpdateMonitor>(m_env->clock());
        m_updater = std::make_unique<AppUpdaterController>(m_updateFramework, *m_updateMonitor, m_env->clock());
    }

    void TearDown() override {
        m_page.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        m_profiles.reset();
        m_updater.reset();
        m_updateMonitor.reset();
        m_env.reset();
    }

    SettingsServices services() {
        return SettingsServices{
            .appProfiles = *m_profiles,
            .loginItem = m_env->loginItem(),
            .relauncher = m_relauncher,
            .resetStatistics =
                [this, reset = SettingsServices::standard(m_env->view()).resetStatistics] {
                    ++m_statisticsResets;
                    reset();
                },
            .quit = [this] { ++m_quits; },
            // Tabs that need them give their own.
            .audio = {},
            .permissions = {},
            .updater = [this]() -> AppUpdaterController& { return *m_updater; },
        };
    }

    // `environment`: the page's own, else the test environment's.
    SettingsView& openPage(SettingsTab tab = SettingsTab::soundAndMic,
                           std::optional<ViewEnvironment> environment = std::nullopt) {
        m_page = std::make_unique<SettingsView>(environment.value_or(m_env->view()), tab, services());
        m_page->resize(760, 700);
        m_page->show();
        QCoreApplication::processEvents();
        return *m_page;
    }

    template <typename Widget = QWidget>
    Widget* find(const QString& name) const {
        return m_page->findChild<Widget*>(name);
    }

    // The alert the page has open now, or null.
    ConfirmationSheet* openAlert() const {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (auto* alert = qobject_cast<ConfirmationSheet*>(widget); alert && alert->isVisible()) {
                return alert;
            }
        }
        return m_page ? m_page->findChild<ConfirmationSheet*>() : nullptr;
    }

    // Clicks the alert's button of that text; false when no alert or no such button is open.
    bool answerAlert(const QString& button) {
        ConfirmationSheet* alert = openAlert();
        if (alert == nullptr) {
            return false;
        }
        for (QPushButton* candidate : alert->buttons()) {
            if (candidate->text() == button) {
                candidate->click();
                QCoreApplication::processEvents();
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                return true;
            }
        }
        return false;
    }

    static void click(QWidget* widget) {
        ASSERT_NE(widget, nullptr);
        QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, widget->rect().center());
        QCoreApplication::processEvents();
    }

    std::unique_ptr<TestViewEnvironment> m_env;
    FakeApplicationWorkspace m_workspace;
    std::unique_ptr<AppProfileManager> m_profiles;
    RecordingRelauncher m_relauncher;
    FakeUpdateFramework m_updateFramework;
    std::unique_ptr<UpdateMonitor> m_updateMonitor;
    std::unique_ptr<AppUpdaterController> m_updater;
    int m_statisticsResets = 0;
    int m_quits = 0;
    std::unique_ptr<SettingsView> m_page;
};
