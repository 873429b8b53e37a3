#pragma once

#include "platform/base/Clock.h"
#include "updates/FeedbackPopover.h"

#include <QPointer>
#include <QString>
#include <QWidget>

class AboutLinkRow;

// The settings' About tab: the application's icon, name, version and tagline, links to the website,
// the support address and the privacy page, the feedback form, and the software Quelvox is built on.
// A link whose address the build lacks is left out. Main thread only.
//
// It scrolls with the settings page that holds it: a scroll area of its own inside the page's would get
// only the height the page's viewport leaves it and cut the pane short.
class AboutView : public QWidget {
    Q_OBJECT
    Q_PROPERTY(bool showFeedback READ showFeedback WRITE setShowFeedback NOTIFY showFeedbackChanged)

public:
    static constexpr int kMinimumWidth = 550;

    // The addresses behind the links; an empty one leaves its row out.
    struct Links {
        QString website;       // "https://host"
        QString supportEmail;  // "help@host"
        bool feedback = true;  // feedback can be sent (the build has its address)
        bool updates = true;   // this copy can check for updates (it has an update feed)

        // The build's addresses.
        static Links fromBundle();
    };

    explicit AboutView(QWidget* parent = nullptr);
    AboutView(Links links, Clock& clock, QWidget* parent = nullptr);

    // "Version 2.1 (Build 57)", "Unknown" for an entry the bundle lacks.
    static QString versionLine();

    bool showFeedback() const { return m_showFeedback; }
    // Opens the feedback form beside its row, or closes it.
    void setShowFeedback(bool show);
    FeedbackPopover* feedbackPopover() const { return m_popover; }

    // The link rows in their order, the feedback row last.
    QList<AboutLinkRow*> linkRows() const;

Q_SIGNALS:
    void showFeedbackChanged();

private:
    QWidget* makeHeader();
    QWidget* makeLinks();
    QWidget* makeAcknowledgments();

    Links m_links;
    Clock& m_clock;
    AboutLinkRow* m_feedbackRow = nullptr;
    QPointer<FeedbackPopover> m_popover;
    // Counts the forms opened, so that only the newest one's end closes the row's form.
    quint64 m_feedbackForms = 0;
    bool m_showFeedback = false;
};
