#pragma once

#include "ui/common/ViewEnvironment.h"
#include "ui/main/ViewType.h"
#include "ui/settings/SettingsTab.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <optional>

class CrossFadeStack;
class QMenu;
class QSplitter;
class QToolButton;
class Sidebar;
class VersionBadge;
struct LocalModel;

// The main window's content once the first run is done: the sidebar of destinations beside the page of
// the one selected. It owns the window's navigation (which page, which settings tab, whether the feedback
// form is open), turns the destination texts that any part of the app posts into a page, and starts the
// download of the default speech model when asked and none is on disk.
class ContentView : public QWidget {
    Q_OBJECT

public:
    static constexpr int kMinimumWidth = 950;
    static constexpr int kMinimumHeight = 730;
    static constexpr int kPageFadeMilliseconds = 150;

    struct Navigation {
        ViewType selectedView = ViewType::metrics;
        SettingsTab settingsTab = SettingsTab::soundAndMic;
        bool operator==(const Navigation&) const = default;
    };
    // Where a destination text leads from `current`: the first keyword found in the lower-cased text
    // decides ("history", "model", "setting", "dictionary", "word", "audio"/"input", "permission",
    // "dashboard", "metric", "about", in that order); a text without one leads nowhere new.
    static Navigation navigateTo(const QString& destination, Navigation current);

    // The catalogue model the default download fetches, or none when the catalogue has no local model of
    // the default name.
    static std::optional<LocalModel> defaultModelToDownload();

    explicit ContentView(ViewEnvironment environment, QWidget* parent = nullptr);
    ~ContentView() override;

    Navigation navigation() const { return m_navigation; }
    ViewType selectedView() const { return m_navigation.selectedView; }
    SettingsTab settingsTab() const { return m_navigation.settingsTab; }
    void setSelectedView(ViewType view);
    // Goes where `destination` leads (see the static navigateTo).
    void navigateTo(const QString& destination);

    bool showFeedback() const { return m_showFeedback; }
    void setShowFeedback(bool show);

    // Starts the default model's download unless a model file is on disk; returns at once.
    void downloadDefaultModel();

    Sidebar* sidebar() const { return m_sidebar; }
    CrossFadeStack* detail() const { return m_detail; }
    QWidget* currentPage() const;
    VersionBadge* versionBadge() const { return m_badge; }
    // The window's menu, behind the button at the end of the top strip; no button while there is none.
    void setWindowMenu(QMenu* menu);
    QToolButton* menuButton() const { return m_menuButton; }
    // The strip above the page: as tall as the sidebar's header, so that the rules under both meet.
    QWidget* topStrip() const { return m_topStrip; }
    QSplitter* splitter() const { return m_splitter; }

Q_SIGNALS:
    void navigationChanged();
    void showFeedbackChanged();

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void apply(Navigation next);
    void showPage(bool animated);
    void refreshMenuSymbol();

    ViewEnvironment m_environment;
    Navigation m_navigation;
    bool m_showFeedback = false;
    QSplitter* m_splitter;
    Sidebar* m_sidebar;
    CrossFadeStack* m_detail;
    VersionBadge* m_badge;
    QWidget* m_topStrip;
    QToolButton* m_menuButton = nullptr;
    QPointer<QMenu> m_windowMenu;
};
