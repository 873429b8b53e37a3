#include "ui/main/Sidebar.h"

#include "controller/TranscriptionState.h"
#include "platform/base/UserDefaults.h"
#include "ui/common/Appearance.h"
#include "ui/common/Divider.h"
#include "ui/common/QVColors.h"
#include "ui/common/Symbol.h"
#include "ui/common/TextStyle.h"
#include "ui/main/AppIcon.h"
#include "ui/main/SidebarHeaderLink.h"
#include "ui/main/SidebarRecordingLED.h"
#include "ui/main/SidebarRow.h"
#include "updates/FeedbackPopover.h"
#include "updates/FeedbackService.h"
#include "updates/UpdateBanner.h"
#include "updates/UpdateMonitor.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr int kIconRenderSize = 72;  // twice the drawn size, for high-density screens
constexpr int kListMargin = 8;
constexpr int kSectionGap = 14;
constexpr int kFeedbackSymbolPixels = 12;

// Lists the sections: the pages, then the settings on their own.
const QList<QList<ViewType>> kSections = {
    {ViewType::metrics, ViewType::history, ViewType::models, ViewType::dictionary},
    {ViewType::settings},
};

}  // namespace

Sidebar::Sidebar(ViewEnvironment environment, QWidget* parent)
    : QWidget(parent),
      m_environment(environment),
      m_header(new SidebarHeaderLink(AppIcon::render(kIconRenderSize), kWebsite, this)),
      m_feedbackButton(new QToolButton(this)),
      m_footer(new QHBoxLayout) {
    setObjectName(QStringLiteral("sidebar"));
    setMinimumWidth(kMinimumWidth);
    setMaximumWidth(kMaximumWidth);
    setAutoFillBackground(true);
    applyColours();

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(m_header, 0, Qt::AlignHCenter);
    column->addWidget(new Divider(Qt::Horizontal, this));

    auto* list = new QVBoxLayout;
    list->setContentsMargins(kListMargin, kListMargin, kListMargin, kListMargin);
    list->setSpacing(2);
    for (int section = 0; section < kSections.size(); ++section) {
        if (section > 0) {
            list->addSpacing(kSectionGap);
        }
        for (const ViewType view : kSections[section]) {
            auto* row = new SidebarRow(view, this);
            m_rows[view] = row;
            list->addWidget(row);
            connect(row, &QAbstractButton::clicked, this, [this, view] {
                // A click never unchecks the shown page: the window decides what is checked.
                setSelectedView(m_selected);
                Q_EMIT viewChosen(view);
            });
            connect(row, &SidebarRow::stepRequested, this, [this, view](int by) { step(view, by); });
        }
    }
    list->addStretch();
    column->addLayout(list, 1);
    column->addWidget(new Divider(Qt::Horizontal, this));
    column->addWidget(new UpdateBanner(UpdateMonitor::shared(), this));

    m_feedbackButton->setAutoRaise(true);
    m_feedbackButton->setToolTip(QStringLiteral("Send Feedback"));
    m_feedbackButton->setAccessibleName(QStringLiteral("Send Feedback"));
    const int feedbackSymbol = TextStyles::scaled(kFeedbackSymbolPixels);
    m_feedbackButton->setIconSize(QSize(feedbackSymbol, feedbackSymbol));
    m_feedbackButton->setIcon(Symbol::icon(QStringLiteral("ant.fill"), QVColors::tone(QVColors::Tone::tertiary)));
    m_feedbackButton->setCursor(Qt::PointingHandCursor);
    connect(m_feedbackButton, &QToolButton::clicked, this, &Sidebar::feedbackToggled);

    // Only where this build can send feedback: a form whose every send fails helps nobody.
    const auto offerFeedback = [this] {
        m_feedbackButton->setVisible(FeedbackService::isAvailable(m_environment.defaults));
    };
    offerFeedback();
    m_environment.defaults.observe(FeedbackService::kEndpointKey, this, offerFeedback);

    m_footer->setContentsMargins(12, 8, 12, 8);
    m_footer->addWidget(m_feedbackButton);
    m_footer->addStretch();
    column->addLayout(m_footer);

    TranscriptionState& state = m_environment.transcriptionState;
    connect(&state, &TranscriptionState::recordingStateChanged, this, &Sidebar::rebuildLED);
    connect(&state, &TranscriptionState::isLoadingModelChanged, this, &Sidebar::rebuildLED);
    rebuildLED();
    setSelectedView(m_selected);
}

Sidebar::~Sidebar() {
    delete m_popover;  // a popup is a window of its own, not a child
}

SidebarRow* Sidebar::row(ViewType view) const {
    const auto found = m_rows.find(view);
    return found != m_rows.end() ? found->second : nullptr;
}

void Sidebar::setSelectedView(ViewType view) {
    m_selected = view;
    for (const auto& [rowView, row] : m_rows) {
        row->setChecked(rowView == view);
    }
}

void Sidebar::step(ViewType from, int by) {
    QList<ViewType> order;
    for (const QList<ViewType>& section : kSections) {
        order << section;
    }
    const int next = static_cast<int>(order.indexOf(from)) + by;
    if (next < 0 || next >= order.size()) {
        return;
    }
    const ViewType target = order[next];
    m_rows[target]->setFocus(Qt::TabFocusReason);
    Q_EMIT viewChosen(target);
}

bool Sidebar::isFeedbackShown() const {
    const QWidget* popover = m_popover;
    return popover && popover->isVisible();
}

void Sidebar::setFeedbackShown(bool shown) {
    if (shown == isFeedbackShown()) {
        return;
    }
    if (!shown) {
        m_popover->close();
        return;
    }
    // A fresh form each time, with empty fields, beside the button and opening upwards (the button sits
    // at the bottom of the window).
    delete m_popover;
    m_popover = FeedbackPopover::popUp(m_feedbackButton, FeedbackPopover::Placement::besideBottom, m_environment.clock);
    connect(m_popover, &QObject::destroyed, this, [this] { Q_EMIT feedbackDismissed(); });
}

void Sidebar::rebuildLED() {
    delete m_led;
    TranscriptionState& state = m_environment.transcriptionState;
    m_led = new SidebarRecordingLED(state.recordingState(), state.recorder(), state.isLoadingModel(),
                                    m_environment.clock, this);
    m_footer->addWidget(m_led);
    m_led->show();  // now, not on the next turn of the event loop: its indicator starts with it
}

void Sidebar::applyColours() {
    m_applyingColours = true;
    // Only the window colour is ours; every other role keeps following the application palette.
    const QPalette application;
    QPalette colours;
    colours.setColor(QPalette::Window, QVColors::sidebarBackground(application));
    setPalette(colours);
    m_feedbackButton->setIcon(
        Symbol::icon(QStringLiteral("ant.fill"), QVColors::tone(QVColors::Tone::tertiary, application)));
    m_applyingColours = false;
}

void Sidebar::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (Appearance::isPaletteChange(event) && !m_applyingColours) {
        // Colours worked out from the palette follow the appearance.
        applyColours();
        rebuildLED();
    }
}
