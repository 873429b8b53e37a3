#include "updates/FeedbackPopover.h"

#include "audio/ToastPresenter.h"
#include "core/NotificationManager.h"
#include "platform/base/BundleInfo.h"
#include "ui/common/ActivityIndicator.h"
#include "ui/common/Appearance.h"
#include "ui/common/ButtonStyle.h"
#include "ui/common/DesktopMotion.h"
#include "ui/common/LinkOpener.h"
#include "ui/common/QVColors.h"
#include "ui/common/SymbolView.h"
#include "ui/common/TextLabel.h"
#include "ui/common/TextStyle.h"
#include "updates/FeedbackMessageEditor.h"
#include "updates/FeedbackService.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QStackedLayout>
#include <QUrl>
#include <QVBoxLayout>

namespace {

FeedbackPopover::Submitter& installedSubmitter() {
    static FeedbackPopover::Submitter submitter;
    return submitter;
}

constexpr int kMessageHeight = 100;
constexpr int kSpinnerWidth = 50;  // the send button keeps its width while it shows progress
constexpr int kSpinnerSize = 14;
constexpr int kGapToAnchor = 6;

}  // namespace

void FeedbackPopover::installSubmitter(Submitter submitter) {
    installedSubmitter() = std::move(submitter);
}

FeedbackPopover::FeedbackPopover(QWidget* parent, Clock& clock)
    : QFrame(parent),
      m_clock(clock),
      m_submitter(installedSubmitter()),
      m_email(new QLineEdit(this)),
      m_message(new FeedbackMessageEditor(QStringLiteral("What's on your mind?"), this)),
      m_cancel(new QPushButton(QStringLiteral("Cancel"), this)),
      m_send(new QPushButton(QStringLiteral("Send"), this)),
      m_done(new QPushButton(QStringLiteral("Done"), this)),
      m_failure(new TextLabel(kFailureNote, TextStyle::callout, QVColors::Tone::primary, this)),
      m_otherRoute(new TextLabel(QString(), TextStyle::callout, QVColors::Tone::secondary, this)),
      m_sending(new TextLabel(QStringLiteral("Sending…"), TextStyle::callout, QVColors::Tone::secondary, this)),
      m_pages(new QStackedLayout) {
    setFixedWidth(kWidth);
    // The form says itself that the feedback did not go: no toast over it while it is seen.
    NotificationManager::shared().addPlaceOfFailures(this, [this](const NoteSubject& subject) {
        return subject.topic == NoteSubject::Topic::feedback && DesktopMotion::isSeen(m_failure);
    });

    auto* form = new QWidget(this);
    auto* formLayout = new QVBoxLayout(form);
    formLayout->setContentsMargins(0, 0, 0, 0);
    formLayout->setSpacing(12);

    auto* heading = new QHBoxLayout;
    heading->setSpacing(6);
    heading->addWidget(new SymbolView(QStringLiteral("bubble.left.and.text.bubble.right"), 14, form));
    auto* title = new TextLabel(QStringLiteral("Send Feedback"), TextStyle::body, QVColors::Tone::primary, form);
    title->setSystemFont(14, QFont::DemiBold);
    heading->addWidget(title);
    heading->addStretch();
    formLayout->addLayout(heading);

    auto* intro = new TextLabel(QStringLiteral("Report a bug, request a feature, or share your experience."),
                                TextStyle::callout, QVColors::Tone::secondary, form);
    intro->setWordWrap(true);
    formLayout->addWidget(intro);

    m_email->setPlaceholderText(QStringLiteral("Email (optional)"));
    m_email->setFont(TextStyles::systemFont(12));
    m_email->setInputMethodHints(Qt::ImhEmailCharactersOnly);
    formLayout->addWidget(m_email);

    m_message->setFont(TextStyles::systemFont(12));
    m_message->setFixedHeight(kMessageHeight);
    formLayout->addWidget(m_message);

    m_failure->setObjectName(QStringLiteral("sendFailure"));
    m_failure->setColour(QVColors::hue(QVColors::Hue::red, palette()));
    m_failure->setWordWrap(true);
    m_failure->hide();
    formLayout->addWidget(m_failure);
    m_otherRoute->setObjectName(QStringLiteral("sendOtherRoute"));
    m_otherRoute->setWordWrap(true);
    // The address opens a new mail in the desktop's mail program, and can be selected to copy.
    m_otherRoute->setTextFormat(Qt::RichText);
    m_otherRoute->setTextInteractionFlags(Qt::TextBrowserInteraction);
    connect(m_otherRoute, &QLabel::linkActivated, this, [](const QString& link) { LinkOpener::open(QUrl(link)); });
    m_otherRoute->hide();
    formLayout->addWidget(m_otherRoute);

    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(0, 0, 0, 0);
    m_cancel->setFont(TextStyles::systemFont(12));
    m_cancel->setCursor(Qt::PointingHandCursor);
    buttons->addWidget(m_cancel, 0, Qt::AlignVCenter);
    buttons->addStretch();
    // While the feedback is on its way the spinning button says what it waits for.
    m_sending->setObjectName(QStringLiteral("sendingNote"));
    m_sending->hide();
    buttons->addWidget(m_sending, 0, Qt::AlignVCenter);
    m_send->setFont(TextStyles::systemFont(12, QFont::DemiBold));
    m_send->setDefault(true);
    // Both grow with the desktop's font, as the word "Send" they stand in for does.
    m_send->setMinimumWidth(TextStyles::scaled(kSpinnerWidth) + 14);
    auto* spinner = new ActivityIndicator(TextStyles::scaled(kSpinnerSize), m_send);
    spinner->setObjectName(QStringLiteral("sendProgress"));
    spinner->hide();
    auto* spinnerPlace = new QHBoxLayout(m_send);
    spinnerPlace->setContentsMargins(0, 0, 0, 0);
    spinnerPlace->addWidget(spinner, 0, Qt::AlignCenter);
    buttons->addWidget(m_send, 0, Qt::AlignVCenter);
    formLayout->addLayout(buttons);

    auto* thanks = new QWidget(this);
    auto* thanksLayout = new QVBoxLayout(thanks);
    thanksLayout->setContentsMargins(0, 8, 0, 8);
    thanksLayout->setSpacing(10);
    // The thanks keep together in the middle of the form's place.
    thanksLayout->addStretch();
    auto* check = new SymbolView(QStringLiteral("checkmark.circle.fill"), 32, thanks);
    check->setColour(QVColors::hue(QVColors::Hue::green, palette()));
    thanksLayout->addWidget(check, 0, Qt::AlignHCenter);
    auto* thanksTitle =
        new TextLabel(QStringLiteral("Thanks for your feedback!"), TextStyle::body, QVColors::Tone::primary, thanks);
    thanksTitle->setSystemFont(14, QFont::DemiBold);
    thanksLayout->addWidget(thanksTitle, 0, Qt::AlignHCenter);
    thanksLayout->addWidget(new TextLabel(QStringLiteral("We'll review it shortly."), TextStyle::callout,
                                          QVColors::Tone::secondary, thanks),
                            0, Qt::AlignHCenter);
    // The thanks close by themselves in a moment; a button says so much and lets the user go at once.
    m_done->setFont(TextStyles::systemFont(12, QFont::DemiBold));
    m_done->setMinimumWidth(TextStyles::scaled(kSpinnerWidth) + 14);
    thanksLayout->addSpacing(4);
    thanksLayout->addWidget(m_done, 0, Qt::AlignHCenter);
    thanksLayout->addStretch();

    m_pages->addWidget(form);
    m_pages->addWidget(thanks);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->addLayout(m_pages);

    connect(m_cancel, &QPushButton::clicked, this, &FeedbackPopover::closeRequested);
    connect(m_done, &QPushButton::clicked, this, &FeedbackPopover::closeRequested);
    connect(m_message, &QPlainTextEdit::textChanged, this, &FeedbackPopover::refreshSend);
    connect(m_send, &QPushButton::clicked, this, [this] { submit(); });
    styleButtons();
    refreshSend();
}

FeedbackPopover* FeedbackPopover::popUp(QWidget* anchor, Placement placement, Clock& clock) {
    auto* popover = new FeedbackPopover(nullptr, clock);
    popover->setWindowFlags(Qt::Popup);
    popover->setAttribute(Qt::WA_DeleteOnClose);
    popover->setFrameShape(QFrame::StyledPanel);
    connect(popover, &FeedbackPopover::closeRequested, popover, &QWidget::close);
    popover->adjustSize();

    const QRect bounds(anchor->mapToGlobal(QPoint(0, 0)), anchor->size());
    const QSize size = popover->size();
    const int top = placement == Placement::besideBottom ? bounds.bottom() + 1 - size.height()
                                                         : bounds.center().y() - size.height() / 2;
    // Beside the anchor on the right, else on the left; an anchor too wide for either (a row across a
    // pane) gets the popup under its right end, or over it when the screen ends below.
    const QRect candidates[] = {
        QRect(QPoint(bounds.right() + 1 + kGapToAnchor, top), size),
        QRect(QPoint(bounds.left() - kGapToAnchor - size.width(), top), size),
        QRect(QPoint(bounds.right() + 1 - size.width(), bounds.bottom() + 1 + kGapToAnchor), size),
        QRect(QPoint(bounds.right() + 1 - size.width(), bounds.top() - kGapToAnchor - size.height()), size),
    };
    QRect frame = candidates[0];
    if (const QScreen* screen = anchor->screen()) {
        const QRect area = screen->availableGeometry();
        const auto fitsAcross = [&](const QRect& r) { return r.left() >= area.left() && r.right() <= area.right(); };
        const auto fitsDown = [&](const QRect& r) { return r.top() >= area.top() && r.bottom() <= area.bottom(); };
        if (fitsAcross(candidates[0])) {
            frame = candidates[0];
        } else if (fitsAcross(candidates[1])) {
            frame = candidates[1];
        } else {
            frame = fitsDown(candidates[2]) || !fitsDown(candidates[3]) ? candidates[2] : candidates[3];
        }
        frame.moveLeft(std::clamp(frame.left(), area.left(), std::max(area.left(), area.right() - frame.width())));
        frame.moveTop(std::clamp(frame.top(), area.top(), std::max(area.top(), area.bottom() - frame.height())));
    }
    popover->move(frame.topLeft());
    popover->show();
    popover->m_message->setFocus(Qt::PopupFocusReason);
    return popover;
}

void FeedbackPopover::changeEvent(QEvent* event) {
    QFrame::changeEvent(event);
    if (Appearance::isPaletteChange(event)) {
        styleButtons();
        m_failure->setColour(QVColors::hue(QVColors::Hue::red, palette()));
    }
}

void FeedbackPopover::styleButtons() {
    if (m_styling) {
        return;  // setting a style sheet sends a palette change of its own
    }
    m_styling = true;
    const QPalette colours = palette();
    // Cancel is a button in its own frame, its edge where the fields' edge is: bare words beside a framed
    // Send read as a label rather than something to press.
    ButtonStyle::bordered(m_cancel, colours);
    // Filled with the accent while it can send; while it cannot (nothing written yet, or sending), it
    // looks like any button that cannot be pressed, in both appearances.
    ButtonStyle::prominent(m_send, QVColors::accent(colours));
    ButtonStyle::prominent(m_done, QVColors::accent(colours));
    // The spinner turns on that plain plate, as readable as a secondary word.
    if (auto* spinner = m_send->findChild<ActivityIndicator*>(QStringLiteral("sendProgress"))) {
        QPalette onPlate = spinner->palette();
        onPlate.setColor(QPalette::WindowText, QVColors::tone(QVColors::Tone::secondary, colours));
        spinner->setPalette(onPlate);
    }
    m_styling = false;
}

void FeedbackPopover::refreshSend() {
    // What is on its way cannot be changed any more: both fields rest, greyed, until the service answers.
    const bool wasSending = !m_message->isEnabled();
    m_email->setEnabled(!m_isSubmitting);
    m_message->setEnabled(!m_isSubmitting);
    if (wasSending && !m_isSubmitting && isVisible()) {
        m_message->setFocus(Qt::OtherFocusReason);
    }
    m_send->setEnabled(!m_isSubmitting && !m_message->toPlainText().trimmed().isEmpty());
    m_send->setText(m_isSubmitting ? QString() : QStringLiteral("Send"));
    if (auto* spinner = m_send->findChild<ActivityIndicator*>(QStringLiteral("sendProgress"))) {
        spinner->setVisible(m_isSubmitting);
    }
    m_sending->setVisible(m_isSubmitting);
}

QCoro::Task<> FeedbackPopover::submit() {
    m_isSubmitting = true;
    m_failure->hide();
    m_otherRoute->hide();
    refreshSend();
    const QString email = m_email->text().trimmed();
    const QString message = m_message->toPlainText().trimmed();
    QPointer<FeedbackPopover> self(this);
    // Named first: a conditional expression's temporaries inside co_await are not reliably kept alive.
    QCoro::Task<bool> sending = m_submitter ? m_submitter(email, message) : FeedbackService::submit(email, message);
    const bool accepted = co_await std::move(sending);
    if (!accepted) {
        NotificationManager::shared().showNotification(kFailureNote, NotificationType::error, kFailureNoteSeconds,
                                                       NoteSubject{NoteSubject::Topic::feedback, {}});
    }
    if (!self) {
        // Closed meanwhile: the user should still learn that it did not go.
        if (!accepted) {
            ToastPresenter::shared().show(kFailureNote, NotificationType::error, kFailureNoteSeconds);
        }
        co_return;
    }
    m_isSubmitting = false;
    refreshSend();
    if (!accepted) {
        // In the form itself, which stays as it was: the texts are there to send again. A send that keeps
        // failing is not the only way: the support address reaches us by mail.
        m_failure->show();
        const QString support = BundleInfo::main().supportEmail;
        m_otherRoute->setText(
            QStringLiteral("You can also write to us at <a href=\"mailto:%1\">%2</a>.")
                .arg(QString::fromLatin1(QUrl::toPercentEncoding(support, "@")), support.toHtmlEscaped()));
        m_otherRoute->setVisible(!support.isEmpty());
        adjustSize();
        co_return;
    }
    m_submitted = true;
    m_pages->setCurrentIndex(1);
    m_done->setDefault(true);
    m_done->setFocus(Qt::OtherFocusReason);
    m_clock.schedule(std::chrono::milliseconds(kThankYouMilliseconds), this, [this] { Q_EMIT closeRequested(); });
}
