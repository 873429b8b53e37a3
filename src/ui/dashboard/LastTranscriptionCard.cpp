#include "ui/dashboard/LastTranscriptionCard.h"

#include "audio/RecordingSounds.h"
#include "core/AppNotifications.h"
#include "core/NoWordsStory.h"
#include "core/Transcription.h"
#include "core/TranscriptionStatus.h"
#include "core/WordCount.h"
#include "platform/base/Clock.h"
#include "platform/base/Logging.h"
#include "platform/base/NotificationCenter.h"
#include "platform/store/ModelContext.h"
#include "ui/common/AnimatedValue.h"
#include "ui/common/DesktopMotion.h"
#include "ui/common/LinkButton.h"
#include "ui/common/MotionCurves.h"
#include "ui/common/QVColors.h"
#include "ui/common/ReadFailureNote.h"
#include "ui/common/SymbolView.h"
#include "ui/common/TextLabel.h"
#include "ui/dashboard/ClampedText.h"
#include "ui/dashboard/stats/RelativeTimeFormatter.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

QUELVOX_LOGGING_CATEGORY(lcLastTranscriptionCard, "LastTranscriptionCard")

namespace {

constexpr int kPadding = 16;
constexpr int kSpacing = 10;

QColor green(const QPalette& palette) {
    return QVColors::hue(QVColors::Hue::green, palette);
}

// The green border over the card while a new entry is marked.
class HighlightBorder : public QWidget {
public:
    HighlightBorder(AnimatedValue& opacity, QWidget* parent) : QWidget(parent), m_opacity(opacity) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const double opacity = m_opacity.value();
        if (opacity <= 0) {
            return;
        }
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const double inset = LastTranscriptionCard::kBorderWidth / 2;
        painter.setPen(QPen(QVColors::withAlpha(green(palette()), opacity), LastTranscriptionCard::kBorderWidth));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(QRectF(rect()).adjusted(inset, inset + Card::kLift, -inset, -inset),
                                Card::kCornerRadius - inset, Card::kCornerRadius - inset);
    }

private:
    AnimatedValue& m_opacity;
};

}  // namespace

LastTranscriptionCard::LastTranscriptionCard(Services services, std::function<void()> onCopy,
                                             std::function<void()> onViewInHistory, QWidget* parent)
    : Card(parent),
      m_services(std::move(services)),
      m_onCopy(std::move(onCopy)),
      m_onViewInHistory(std::move(onViewInHistory)),
      m_time(new TextLabel(QString(), TextStyle::body, QVColors::Tone::tertiary, this)),
      m_text(new ClampedText(kCollapsedLines, m_services.clock, m_services.animates, this)),
      m_actions(new QWidget(this)),
      m_copy(new LinkButton(QStringLiteral("doc.on.doc"), QStringLiteral("Copy"), QVColors::accentForeground,
                            TextStyle::callout, m_actions)),
      m_viewInHistory(new LinkButton(QStringLiteral("arrow.up.right"), QStringLiteral("View in History"),
                                     QVColors::accentForeground, TextStyle::callout, m_actions)),
      m_words(new TextLabel(QString(), TextStyle::body, QVColors::Tone::tertiary, m_actions)),
      m_placeholder(new TextLabel(QStringLiteral("Your transcriptions will appear here"), TextStyle::body,
                                  QVColors::Tone::tertiary, this)),
      m_readFailure(new ReadFailureNote(QStringLiteral("Could not read the newest transcription"), this)),
      m_borderOpacity(new AnimatedValue(m_services.clock, 0.0, this)),
      m_copiedSwap(new AnimatedValue(m_services.clock, 1.0, this)),
      m_refresh(this, [this] { refresh(); }) {
    setTracksHover(false);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
    column->setSpacing(kSpacing);

    auto* header = new QHBoxLayout;
    header->setSpacing(6);
    auto* symbol = new SymbolView(QStringLiteral("text.bubble.fill"), 13, this);
    symbol->setTone(QVColors::Tone::secondary);
    auto* title = new TextLabel(QStringLiteral("Last Transcription"), TextStyle::body, QVColors::Tone::secondary, this);
    title->setSystemFont(13, QFont::DemiBold);
    m_time->setSystemFont(11);
    header->addWidget(symbol, 0, Qt::AlignVCenter);
    header->addWidget(title, 0, Qt::AlignVCenter);
    header->addStretch(1);
    header->addWidget(m_time, 0, Qt::AlignVCenter);
    column->addLayout(header);

    column->addWidget(m_text);
    auto* actions = new QHBoxLayout(m_actions);
    actions->setContentsMargins(0, 0, 0, 0);
    actions->setSpacing(12);
    m_words->setSystemFont(11);
    actions->addWidget(m_copy);
    actions->addWidget(m_viewInHistory);
    actions->addStretch(1);
    actions->addWidget(m_words);
    column->addWidget(m_actions);
    m_placeholder->setSystemFont(13);
    // What was not heard, and what to check, is a sentence longer than the card is wide.
    m_placeholder->setWordWrap(true);
    column->addWidget(m_placeholder);
    column->addWidget(m_readFailure);

    m_border = new HighlightBorder(*m_borderOpacity, this);
    connect(m_borderOpacity, &AnimatedValue::valueChanged, m_border, qOverload<>(&QWidget::update));
    connect(m_copiedSwap, &AnimatedValue::valueChanged, this, [this] { m_copy->setCrossFade(m_copiedSwap->value()); });
    connect(m_copy, &QAbstractButton::clicked, this, &LastTranscriptionCard::copy);
    connect(m_viewInHistory, &QAbstractButton::clicked, this, &LastTranscriptionCard::viewInHistory);
    connect(&m_services.context, &ModelContext::didSave, this, [this](const ModelChanges& changes) {
        if (changes.touches(Transcription::schema().name())) {
            m_refresh.request();
        }
    });
    // A dictation the full disk keeps in memory is the newest from its first failed save, until it is
    // stored or dropped.
    connect(&m_services.context, &ModelContext::saveFailed, this, [this] { m_refresh.request(); });
    connect(&m_services.context, &ModelContext::unsavedInsertionDropped, this, [this] { m_refresh.request(); });
    // What a dictation without words says depends on its recording, which may be measured only now.
    connect(&RecordingSounds::shared(), &RecordingSounds::soundChanged, this, [this](const QUuid& id) {
        if (id == m_newestId) {
            m_refresh.request();
        }
    });
    refresh();
}

LastTranscriptionCard::~LastTranscriptionCard() = default;

void LastTranscriptionCard::refresh() {
    const auto newest = Transcription::newest(m_services.context);
    if (!newest) {
        // What the card shows stays: a failed read is no news, and no proof that the history is empty.
        qCWarning(lcLastTranscriptionCard) << "cannot read the newest entry:" << newest.error().description;
        m_readFailure->show();
        if (!m_hasRead) {
            m_placeholder->hide();
        }
        return;
    }
    m_readFailure->hide();
    m_entry = newest.value();
    const std::optional<QUuid> id = m_entry ? std::optional<QUuid>(m_entry->id()) : std::nullopt;
    // The entry seen first is not news; every later change of the newest one is.
    if (m_hasRead && id != m_newestId) {
        highlight();
    }
    m_hasRead = true;
    m_newestId = id;

    const QString text = m_entry ? m_entry->text() : QString();
    // While a retry runs, the entry's text is what the retry is about to replace: it says so instead.
    const bool again = m_entry && isBeingTranscribedAgain(m_entry->transcriptionStatus(), text);
    // A failed entry's text is why it failed: shown, but neither counted nor offered to copy.
    const bool words = !m_entry || textIsTranscript(m_entry->transcriptionStatus());
    const bool shows = !text.isEmpty() && !again;
    m_text->setText(text);
    m_text->setVisible(shows);
    m_actions->setVisible(shows);
    m_copy->setVisible(words);
    // The mark of an entry the store has not taken yet goes with the age, which shows for it in any state.
    m_time->setVisible(shows || (m_entry && m_entry->isNotSavedYet()));
    m_placeholder->setVisible(!shows);
    // The newest entry without text is, while pending, the dictation being transcribed: "Your
    // transcriptions will appear here" under a history of them would say there are none.
    // A finished one without words tells what became of it, as the tray and the history do.
    const bool transcribing = m_entry && isBeingTranscribed(m_entry->transcriptionStatus(), text);
    const bool noWords = m_entry && hasNoWords(m_entry->transcriptionStatus(), text);
    m_placeholder->setText(
        transcribing ? kTranscribingWord
        : again      ? kTranscribingAgainWords
        : noWords ? NoWordsStory::of(RecordingSounds::shared().soundOf(m_entry->id(), m_entry->audioFileURL())).text()
                  : QStringLiteral("Your transcriptions will appear here"));
    // Advice is read, not skimmed past as a placeholder is.
    m_placeholder->setTone(noWords ? QVColors::Tone::secondary : QVColors::Tone::tertiary);
    m_words->setText(QStringLiteral("%1 words").arg(shows ? WordCount::of(text) : 0));
    m_words->setVisible(!noWords && words);
    updateTime();
}

void LastTranscriptionCard::updateTime() {
    m_timeTick.cancel();
    if (!m_entry) {
        m_time->setText(QString());
        return;
    }
    const QTimeZone zone = m_services.zone.value_or(QTimeZone::systemTimeZone());
    const QDateTime now = m_services.clock.wallNow();
    const QString age = RelativeTimeFormatter::string(m_entry->timestamp(), now, zone);
    m_time->setText(m_entry->isNotSavedYet() ? age + QStringLiteral(" · ") + kNotSavedYetWords : age);
    if (m_time->isHidden() || !DesktopMotion::isSeen(this)) {
        return;  // shown again, the card reads the age afresh
    }
    const QDateTime next = RelativeTimeFormatter::nextChange(m_entry->timestamp(), now, zone);
    m_timeTick = m_services.clock.schedule(Clock::seconds(static_cast<double>(now.msecsTo(next)) / 1000.0), this,
                                           [this] { updateTime(); });
}

void LastTranscriptionCard::highlight() {
    m_text->setExpanded(false);
    m_isNew = true;
    fadeBorder(1.0);
    // Each change runs its own highlight; the first to end takes the border away.
    m_services.clock.schedule(Clock::seconds(kHighlightSeconds), this, [this] {
        m_isNew = false;
        fadeBorder(0.0);
    });
}

void LastTranscriptionCard::fadeBorder(double target) {
    DesktopMotion::move(*m_borderOpacity, target, AnimatedValue::Timing{kHighlightSeconds, MotionCurves::easeOut()},
                        m_services.animates, this);
}

void LastTranscriptionCard::copy() {
    if (!m_entry || !textIsTranscript(m_entry->transcriptionStatus())) {
        return;
    }
    const QString text = m_entry->text();
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    clipboard->setText(text);
    qCInfo(lcLastTranscriptionCard) << "copied the newest entry," << privateText(text);
    if (m_onCopy) {
        m_onCopy();
    }
    setCopied(true);
    // Each press runs its own wait; the first to end turns the button back.
    m_services.clock.schedule(Clock::seconds(kCopiedSeconds), this, [this] { setCopied(false); });
}

void LastTranscriptionCard::setCopied(bool copied) {
    if (copied == m_showCopied) {
        return;
    }
    m_showCopied = copied;
    if (copied) {
        m_copy->setContent(QStringLiteral("checkmark"), QStringLiteral("Copied!"), green);
    } else {
        m_copy->setContent(QStringLiteral("doc.on.doc"), QStringLiteral("Copy"), QVColors::accentForeground);
    }
    DesktopMotion::move(*m_copiedSwap, 1.0, AnimatedValue::Timing{kCopiedSwapSeconds, MotionCurves::easeInOut()},
                        m_services.animates, this, 0.0);
}

void LastTranscriptionCard::viewInHistory() {
    if (m_onViewInHistory) {
        m_onViewInHistory();
    }
    if (!m_newestId) {
        return;
    }
    const QUuid id = *m_newestId;
    NotificationCenter* notifications = &m_services.notifications;
    // Posted also when the card is gone by then: the History page is what listens.
    m_services.clock.schedule(Clock::seconds(kSelectDelaySeconds), nullptr, [notifications, id] {
        notifications->post(AppNotifications::selectTranscriptionInHistory, QVariant::fromValue(id));
    });
}

bool LastTranscriptionCard::isExpanded() const {
    return m_text->isExpanded();
}

QString LastTranscriptionCard::timeText() const {
    return m_time->isHidden() ? QString() : m_time->text();
}

QString LastTranscriptionCard::wordCountText() const {
    return m_actions->isHidden() || m_words->isHidden() ? QString() : m_words->text();
}

bool LastTranscriptionCard::showsReadFailure() const {
    return !m_readFailure->isHidden();
}

bool LastTranscriptionCard::showsPlaceholder() const {
    return !m_placeholder->isHidden();
}

QString LastTranscriptionCard::placeholderText() const {
    return m_placeholder->text();
}

double LastTranscriptionCard::borderOpacity() const {
    return m_borderOpacity->value();
}

bool LastTranscriptionCard::isMoving() const {
    return m_borderOpacity->isMoving() || m_copiedSwap->isMoving() || m_text->isUnfolding();
}

void LastTranscriptionCard::showEvent(QShowEvent* event) {
    Card::showEvent(event);
    updateTime();
}

void LastTranscriptionCard::hideEvent(QHideEvent* event) {
    Card::hideEvent(event);
    m_timeTick.cancel();
    // Nothing fades unseen: each motion ends where it was going.
    m_copiedSwap->set(1.0);
    m_borderOpacity->finish();
}

void LastTranscriptionCard::resizeEvent(QResizeEvent* event) {
    Card::resizeEvent(event);
    m_border->setGeometry(rect());
    m_border->raise();
}
