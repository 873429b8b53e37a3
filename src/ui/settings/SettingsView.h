#pragma once

#include "platform/base/Clock.h"
#include "ui/common/ViewEnvironment.h"
#include "ui/settings/SettingsSearchEntry.h"
#include "ui/settings/SettingsServices.h"
#include "ui/settings/SettingsTabHost.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include <chrono>
#include <optional>

class AnimatedValue;
class QScrollArea;
class QVariantAnimation;
class SegmentedPicker;
class SearchField;
class SettingsSearchResults;

// The Settings page: the search field, the picker of the five tabs, and below them, scrolling, either
// the chosen tab or, while a query is typed, the settings that match it. Choosing a result opens its tab,
// clears the query and, a moment later, scrolls its section to the top. Every control writes its
// setting the moment it changes; there is no apply step. The page is built anew each time the window
// shows it, on the window's settings tab, and switches tab at once when the window names another.
class SettingsView : public QWidget, public SettingsTabHost {
    Q_OBJECT

public:
    static constexpr int kMinimumWidth = 550;
    // Lets the chosen tab's content be laid out before it is scrolled.
    static constexpr std::chrono::milliseconds kScrollDelay{200};
    // A new tab's content fades in this quickly, while the page can be seen and the desktop wants
    // animations; otherwise it is there at once.
    static constexpr double kTabFadeSeconds = 0.15;

    SettingsView(const ViewEnvironment& environment, SettingsTab tab, SettingsServices services,
                 QWidget* parent = nullptr);
    SettingsView(const ViewEnvironment& environment, SettingsTab tab, QWidget* parent = nullptr);
    ~SettingsView() override;

    SettingsTab selectedTab() const override { return m_selectedTab; }
    // Chooses the tab, as the picker does.
    void showTab(SettingsTab tab) override;

    QString searchText() const;
    void setSearchText(const QString& text);
    // The query with spaces and tabs trimmed from both ends: empty means no search.
    static QString trimmedQuery(const QString& query);

    // The steps of choosing a search result: its tab, an empty query, then the scroll to its section.
    void select(const SettingsSearchEntry& entry);
    std::optional<QString> scrollTarget() const { return m_scrollTarget; }

    SearchField* searchField() const { return m_search; }
    SegmentedPicker* tabPicker() const { return m_picker; }
    QScrollArea* scrollArea() const { return m_scroll; }
    // The results while a query is typed, else null.
    SettingsSearchResults* searchResults() const;
    // What the scroll area shows now: the tab's content or the results.
    QWidget* content() const { return m_content; }
    // A section of the shown tab by its id, else null.
    QWidget* section(const QString& id) const;
    // How far the shown tab has faded in (1: at rest).
    double tabFade() const;
    bool isFadingIn() const;

    // Asks for confirmation, then erases everything and relaunches.
    void confirmFullReset();

protected:
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

Q_SIGNALS:
    void selectedTabChanged();
    // After a search result's section was brought to the top.
    void scrolledToSection(const QString& id);

private:
    void setSelectedTab(SettingsTab tab);
    void setScrollTarget(const std::optional<QString>& target);
    void scrollToTarget();
    void showContent(bool animated);
    // The page's right margin less the scroll bar while it shows, so that the cards end where the search
    // field and the tabs end whether the page scrolls or not.
    void fitPageBesideScrollBar();
    QWidget* buildTab(SettingsTab tab);
    QCoro::Task<> performFullReset();

    ViewEnvironment m_environment;
    SettingsServices m_services;
    SettingsTab m_selectedTab;
    std::optional<QString> m_scrollTarget;
    ScheduledCall m_scrollCall;
    bool m_showingResults = false;

    SearchField* m_search;
    SegmentedPicker* m_picker;
    QScrollArea* m_scroll;
    QPointer<QWidget> m_content;
    QVariantAnimation* m_scrollAnimation;
    AnimatedValue* m_tabFade;
    bool m_animates;
};
