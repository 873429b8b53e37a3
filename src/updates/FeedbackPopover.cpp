#include "updates/FeedbackPopover.h"

#include "core/NotificationManager.h"
#include "platform/base/Clock.h"
#include "ui/common/QVColors.h"
#include "ui/common/SymbolView.h"
#include "ui/common/TextLabel.h"
#include "ui/common/TextStyle.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace {

FeedbackPopover::Submitter& installedSubmitter() {
    static FeedbackPopover::Submitter submitter;
    return submitter;
}

QCoro::Task<bool> noSubmitter(QString, QString) {
    co_return false;
}

constexpr int kMessageHeight = 100;
constexpr double kFailureNoteSeconds = 3.0;

}  // namespace

void FeedbackPopover::installSubmitter(Submitter submitter) {
    installedSubmitter() = std::move(submitter);
}

FeedbackPopover::FeedbackPopover(QWidget* parent, Clock& clock)
    : QFrame(parent),
      m_clock(clock),
      m_email(new QLineEdit(this)),
      m_message(new QPlainTextEdit(this)),
      m_placeholder(new TextLabel(QStringLiteral("What's on your mind?"), TextStyle::callout, QVColors::Tone::tertiary,
                                  m_message->viewport())),
      m_send(new QPushButton(QStringLiteral("Send"), this)),
      m_pages(new QStackedLayout) {
    setFixedWidth(kWidth);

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
    formLayout->addWidget(m_email);

    m_message->setFont(TextStyles::systemFont(12));
    m_message->setFixedHeight(kMessageHeight);
    m_message->setTabChangesFocus(true);
    m_placeholder->move(6, 8);
    m_placeholder->setAttribute(Qt::WA_TransparentForMouseEvents);
    formLayout->addWidget(m_message);

    auto* buttons = new QHBoxLayout;
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), form);
    cancel->setFlat(true);
    cancel->setFont(TextStyles::systemFont(12));
    buttons->addWidget(cancel);
    buttons->addStretch();
    m_send->setFont(TextStyles::systemFont(12, QFont::DemiBold));
    m_send->setDefault(true);
    buttons->addWidget(m_send);
    formLayout->addLayout(buttons);

    auto* thanks = new QWidget(this);
    auto* thanksLayout = new QVBoxLayout(thanks);
    thanksLayout->setContentsMargins(0, 8, 0, 8);
    thanksLayout->setSpacing(10);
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

    m_pages->addWidget(form);
    m_pages->addWidget(thanks);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->addLayout(m_pages);

    connect(cancel, &QPushButton::clicked, this, &FeedbackPopover::closeRequested);
    connect(m_message, &QPlainTextEdit::textChanged, this, [this] {
        m_placeholder->setVisible(m_message->toPlainText().isEmpty());
        refreshSend();
    });
    connect(m_send, &QPushButton::clicked, this, [this] { submit(); });
    refreshSend();
}

void FeedbackPopover::refreshSend() {
    m_send->setEnabled(!m_isSubmitting && !m_message->toPlainText().trimmed().isEmpty());
    m_send->setText(m_isSubmitting ? QStringLiteral("…") : QStringLiteral("Send"));
}

QCoro::Task<> FeedbackPopover::submit() {
    m_isSubmitting = true;
    refreshSend();
    const QString email = m_email->text().trimmed();
    const QString message = m_message->toPlainText().trimmed();
    const Submitter& submitter = installedSubmitter();
    QPointer<FeedbackPopover> self(this);
    // Named first: a conditional expression's temporaries inside co_await are not reliably kept alive.
    QCoro::Task<bool> sending = submitter ? submitter(email, message) : noSubmitter(email, message);
    const bool accepted = co_await std::move(sending);
    if (!self) {
        co_return;
    }
    m_isSubmitting = false;
    refreshSend();
    if (!accepted) {
        NotificationManager::shared().showNotification(QStringLiteral("Could not send feedback. Please try again."),
                                                       NotificationType::error, kFailureNoteSeconds);
        co_return;
    }
    m_submitted = true;
    m_pages->setCurrentIndex(1);
    m_clock.schedule(std::chrono::milliseconds(kThankYouMilliseconds), this, [this] { Q_EMIT closeRequested(); });
}
