#pragma once

#include "ui/common/ViewEnvironment.h"
#include "ui/main/SidebarRecordingLED.h"
#include "ui/main/ViewType.h"
#include "updates/FeedbackPopover.h"

#include <QPointer>
#include <QWidget>

#include <map>

class QAbstractButton;
class QHBoxLayout;
class QToolButton;
class SidebarRow;

// The main window's left column: the app's name as a link to its website, the destinations, the update
// banner, and a footer with the feedback button and the live dictation light. It keeps no state of its
// own: the window tells it which page is shown and whether the feedback form is open, and hears from it
// when the user picks a page or toggles the form.
class Sidebar : public QWidget {
    Q_OBJECT

public:
    static inline const QString kWebsite = QStringLiteral("https://quelvox.com");
    static constexpr int kMinimumWidth = 180;
    static constexpr int kIdealWidth = 200;
    static constexpr int kMaximumWidth = 260;

    explicit Sidebar(ViewEnvironment environment, QWidget* parent = nullptr);
    ~Sidebar() override;

    void setSelectedView(ViewType view);
    ViewType selectedView() const { return m_selected; }

    // Opens or closes the feedback form beside its button.
    void setFeedbackShown(bool shown);
    bool isFeedbackShown() const;

    SidebarRow* row(ViewType view) const;
    QAbstractButton* headerLink() const { return m_header; }
    QToolButton* feedbackButton() const { return m_feedbackButton; }
    FeedbackPopover* feedbackPopover() const { return m_popover; }
    SidebarRecordingLED* recordingLED() const { return m_led; }

Q_SIGNALS:
    // The user picked a destination (click or arrow keys).
    void viewChosen(ViewType view);
    // The feedback button was pressed: the form should open or close.
    void feedbackToggled();
    // The form closed itself (Cancel, sent, or a click outside it).
    void feedbackDismissed();

protected:
    void changeEvent(QEvent* event) override;

private:
    void applyColours();
    void rebuildLED();
    void step(ViewType from, int step);

    ViewEnvironment m_environment;
    ViewType m_selected = ViewType::metrics;
    QAbstractButton* m_header;
    std::map<ViewType, SidebarRow*> m_rows;
    QToolButton* m_feedbackButton;
    QHBoxLayout* m_footer;
    QPointer<SidebarRecordingLED> m_led;
    QPointer<FeedbackPopover> m_popover;
    bool m_applyingColours = false;
};
