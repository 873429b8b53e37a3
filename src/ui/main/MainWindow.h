#pragma once

#include "ui/common/ViewEnvironment.h"
#include "ui/dictionary/AddToDictionarySheet.h"
#include "ui/dictionary/DictionarySheetItem.h"

#include <QMainWindow>
#include <QPointer>

#include <optional>

class ContentView;
class CrossFadeStack;
class MenuBarActions;
class ModelContext;
class OnboardingView;
class QMenu;
class UserDefaults;

// The app's one window ("main"). It shows the first-run page until "hasCompletedOnboarding" is set and
// the main content after, cross-fading whenever the flag changes; it presents the add-to-dictionary
// sheet that other parts ask for; and closing it only hides it, since Quelvox lives on in the tray.
//
// It has no menu bar: its commands (about, "Check for Updates...", feedback, the taskbar icon, launch at
// login, quit) are in a menu behind a button at the end of the content's top strip, as GNOME and KDE
// programs keep theirs; they are the tray's own actions when `actions` is given.
class MainWindow : public QMainWindow {
    Q_OBJECT

public:
    explicit MainWindow(ViewEnvironment environment, MenuBarActions* actions = nullptr, QWidget* parent = nullptr);
    ~MainWindow() override;

    // For the tray and a second launch of the app: brings the window back and to the front.
    void showAndActivate();

    CrossFadeStack* contentStack() const { return m_stack; }
    // The view in charge (the incoming one while a fade runs); null when the other view is.
    OnboardingView* onboardingView() const;
    ContentView* contentView() const;

    // The window's menu, opened by the button in the content's top strip.
    QMenu* windowMenu() const { return m_windowMenu; }

    // The add-to-dictionary request being shown, and its sheet; empty and null when there is none.
    std::optional<DictionarySheetItem> dictionaryItem() const { return m_dictionaryItem; }
    AddToDictionarySheet* dictionarySheet() const { return m_dictionarySheet; }

Q_SIGNALS:
    // Once per process lifetime of the window, just after it is first shown: the app's one-time
    // launch wiring hangs off this.
    void contentFirstShown();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void buildMenus();
    void showAbout();
    void followOnboardingState();
    void presentDictionarySheet(const QString& word);

    MenuBarActions* m_actions;
    ViewEnvironment m_environment;
    UserDefaults& m_defaults;
    ModelContext& m_modelContext;
    CrossFadeStack* m_stack;
    QMenu* m_windowMenu = nullptr;
    bool m_wasShown = false;
    std::optional<DictionarySheetItem> m_dictionaryItem;
    QPointer<AddToDictionarySheet> m_dictionarySheet;
};
