#include "ui/main/LastTranscriptionPreview.h"

#include "audio/RecordingSounds.h"
#include "core/NoWordsStory.h"
#include "core/Transcription.h"
#include "core/TranscriptionStatus.h"
#include "platform/base/Clock.h"
#include "platform/base/Logging.h"
#include "platform/store/ModelContext.h"
#include "ui/common/LineClamp.h"
#include "ui/common/QVColors.h"
#include "ui/common/ReadFailureNote.h"
#include "ui/common/TextStyle.h"
#include "ui/main/MenuRow.h"

#include <QClipboard>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>

#include <algorithm>

QUELVOX_LOGGING_CATEGORY(lcLastTranscriptionPreview, "LastTranscriptionPreview")

namespace {

constexpr int kHorizontalMargin = 14;
// The words begin where the popup's row titles do.
int leftMargin() {
    return MenuRow::titleLeft();
}
constexpr int kVerticalMargin = 8;
constexpr int kRowSpacing = 4;
// Between the title and the caption at the end of its line.
constexpr int kCaptionGap = 8;
const QString kPreviewTitle = QStringLiteral("Last Transcription");
const QString kClickToCopy = QStringLiteral("Click to Copy");
const QString kCopied = QStringLiteral("Copied!");
// Text styles, so that both grow with the desktop's font as the rows under them do.
QFont captionFont(QFont::Weight weight) {
    return TextStyles::font(TextStyle::caption, weight);
}

QFont textFont() {
    return TextStyles::font(TextStyle::callout);
}

QColor hoverTint(const QPalette& colours) {
    return QVColors::withAlpha(QVColors::tone(QVColors::Tone::primary, colours), 0.05);
}

// The caption's hue, deepened for its size where it would read under the pointer's tint or the window.
QColor captionInk(const QPalette& colours, bool copied) {
    const QColor hue = copied ? QVColors::hue(QVColors::Hue::green, colours) : QVColors::accentForeground(colours);
    const QColor window = colours.color(QPalette::Window);
    return QVColors::deepened(hue, {window, QVColors::over(hoverTint(colours), window)},
                              colours.color(QPalette::WindowText), QVColors::kSmallTextContrast);
}

}  // namespace

LastTranscriptionPreview::LastTranscriptionPreview(ModelContext& context, Clock& clock, QWidget* parent)
    : QAbstractButton(parent),
      m_context(context),
      m_clock(clock),
      m_readFailure(new ReadFailureNote(QStringLiteral("Could not read the newest transcription"), this)) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    setCursor(Qt::PointingHandCursor);
    connect(&m_context, &ModelContext::didSave, this, &LastTranscriptionPreview::refresh);
    // A dictation the full disk keeps in memory shows here from its first failed save, until it is stored
    // or dropped.
    connect(&m_context, &ModelContext::saveFailed, this, &LastTranscriptionPreview::refresh);
    connect(&m_context, &ModelContext::unsavedInsertionDropped, this, &LastTranscriptionPreview::refresh);
    connect(this, &QAbstractButton::clicked, this, &LastTranscriptionPreview::copy);
    // What a dictation without words says depends on its recording, which may be measured only now.
    connect(&RecordingSounds::shared(), &RecordingSounds::soundChanged, this, [this](const QUuid& id) {
        if (m_entry && m_entry->id() == id) {
            refreshNoWordsStory();
            updateGeometry();
            update();
        }
    });
    refresh();
}

void LastTranscriptionPreview::refresh() {
    const auto newest = Transcription::newest(m_context);
    if (newest) {
        m_entry = newest.value();
        m_readFailure->hide();
    } else {
        // What the preview shows stays: a failed read is no proof that the history is empty.
        qCWarning(lcLastTranscriptionPreview) << "cannot read the newest entry:" << newest.error().description;
        m_readFailure->show();
    }
    refreshNoWordsStory();
    setVisible(m_entry != nullptr || showsReadFailure());
    placeReadFailure();
    setAccessibleName(kPreviewTitle);
    updateGeometry();
    update();
}

void LastTranscriptionPreview::refreshNoWordsStory() {
    m_noWordsStory.reset();
    if (m_entry && hasNoWords(m_entry->transcriptionStatus(), m_entry->text())) {
        m_noWordsStory = NoWordsStory::of(RecordingSounds::shared().soundOf(m_entry->id(), m_entry->audioFileURL()));
    }
}

bool LastTranscriptionPreview::hasText() const {
    // A failure's reason, or the text a retry is about to replace, shows but is no dictation's words to copy.
    return m_entry && textIsTranscript(m_entry->transcriptionStatus()) && !m_entry->text().trimmed().isEmpty();
}

void LastTranscriptionPreview::copy() {
    if (!hasText()) {
        return;  // nothing to copy: an empty clipboard would replace what the user had there
    }
    const QString text = m_entry->text();
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    clipboard->setText(text);
    qCInfo(lcLastTranscriptionPreview) << "copied the newest entry," << privateText(text);
    m_copied = true;
    update();
    // Each click runs its own confirmation; an earlier one ending first turns the caption back.
    m_clock.schedule(Clock::seconds(kCopiedSeconds), this, [this] {
        m_copied = false;
        update();
    });
}

QString LastTranscriptionPreview::captionText() const {
    if (!hasText()) {
        return {};
    }
    return m_copied ? kCopied : kClickToCopy;
}

int LastTranscriptionPreview::captionRoom() const {
    if (!hasText()) {
        return 0;
    }
    // The wider of its two words: a click that turns one into the other leaves the title where it is.
    const QFontMetrics metrics(captionFont(QFont::Medium));
    return std::max(metrics.horizontalAdvance(kClickToCopy), metrics.horizontalAdvance(kCopied)) + kCaptionGap;
}

QString LastTranscriptionPreview::titleText() const {
    return m_entry && m_entry->isNotSavedYet() ? kPreviewTitle + QStringLiteral(" · ") + kNotSavedYetWords
                                               : kPreviewTitle;
}

QStringList LastTranscriptionPreview::titleLines() const {
    return titleLines(width() - leftMargin() - kHorizontalMargin);
}

QStringList LastTranscriptionPreview::titleLines(int width) const {
    const QFontMetrics metrics(captionFont(QFont::DemiBold));
    const int beside = width - captionRoom();
    const QString title = titleText();
    if (metrics.horizontalAdvance(title) <= beside) {
        return {title};
    }
    // The mark goes under the title rather than under the caption: cut short, it would no longer say that the
    // dictation is not stored.
    QStringList lines{metrics.elidedText(kPreviewTitle, Qt::ElideRight, beside)};
    if (m_entry && m_entry->isNotSavedYet()) {
        lines << metrics.elidedText(kNotSavedYetWords, Qt::ElideRight, width);
    }
    return lines;
}

QString LastTranscriptionPreview::elided(int width) const {
    if (!m_entry) {
        return {};
    }
    // The newest entry without text is the dictation being transcribed, one that came to no words, or one
    // that failed: a blank under "Click to Copy" would offer nothing.
    QString text = m_entry->text();
    // A dictation's own words are clamped to their lines; the app's note in their place is advice, and shows
    // whole even where a larger font wraps it further.
    int lines = kMaximumLines;
    if (m_noWordsStory) {
        text = m_noWordsStory->text();
        lines = kNoteLines;
    } else if (isBeingTranscribedAgain(m_entry->transcriptionStatus(), text)) {
        text = kTranscribingAgainWords;
        lines = kNoteLines;
    } else if (text.isEmpty()) {
        text = isBeingTranscribed(m_entry->transcriptionStatus(), text)
                   ? kTranscribingWord
                   : QStringLiteral("This dictation could not be transcribed. History has the details.");
        lines = kNoteLines;
    } else if (!hasText()) {
        lines = kNoteLines;  // a failure's reason is the app's sentence too
    }
    return LineClamp::clamp(text, textFont(), width, lines);
}

QString LastTranscriptionPreview::shownText() const {
    return elided(width() - leftMargin() - kHorizontalMargin);
}

bool LastTranscriptionPreview::showsReadFailure() const {
    return !m_readFailure->isHidden();
}

int LastTranscriptionPreview::heightForWidth(int width) const {
    const int failure = showsReadFailure() ? m_readFailure->sizeHint().height() : 0;
    if (!m_entry) {
        return failure > 0 ? 2 * kVerticalMargin + failure : 0;
    }
    const QFontMetrics caption(captionFont(QFont::DemiBold));
    const QFontMetrics text(textFont());
    const int textWidth = width - leftMargin() - kHorizontalMargin;
    const int title = static_cast<int>(titleLines(textWidth).size()) * caption.height();
    const QString shown = elided(textWidth);
    // The height the painter takes for these lines: its line spacing is not a whole number of pixels, and
    // whole-pixel spacing times the lines came out a few pixels short at larger fonts.
    const int lines = text.boundingRect(QRect(0, 0, textWidth, QWIDGETSIZE_MAX), Qt::AlignLeft | Qt::AlignTop,
                                        shown.isEmpty() ? QStringLiteral(" ") : shown)
                          .height();
    return 2 * kVerticalMargin + title + kRowSpacing + lines + (failure > 0 ? kRowSpacing + failure : 0);
}

void LastTranscriptionPreview::resizeEvent(QResizeEvent* event) {
    QAbstractButton::resizeEvent(event);
    placeReadFailure();
}

void LastTranscriptionPreview::placeReadFailure() {
    const int height = m_readFailure->sizeHint().height();
    m_readFailure->setGeometry(leftMargin(), this->height() - kVerticalMargin - height,
                               width() - leftMargin() - kHorizontalMargin, height);
}

QRect LastTranscriptionPreview::titleRow() const {
    const QRect area = rect().adjusted(leftMargin(), kVerticalMargin, -kHorizontalMargin, -kVerticalMargin);
    return {area.left(), area.top(), area.width(), QFontMetrics(captionFont(QFont::DemiBold)).height()};
}

QRect LastTranscriptionPreview::captionRect() const {
    const QRect row = titleRow();
    const int width = std::min(QFontMetrics(captionFont(QFont::Medium)).horizontalAdvance(captionText()), row.width());
    return {row.right() + 1 - width, row.top(), width, row.height()};
}

QSize LastTranscriptionPreview::sizeHint() const {
    // As wide as the popup it spans: the lines it needs are those of that width, not of whatever width
    // it has before the popup is laid out (a narrower guess cuts the last line off at a large font).
    const int width = parentWidget() != nullptr ? parentWidget()->contentsRect().width() : std::max(this->width(), 300);
    return {width, heightForWidth(width)};
}

void LastTranscriptionPreview::paintEvent(QPaintEvent*) {
    if (!m_entry) {
        return;
    }
    QPainter painter(this);
    const QPalette& colours = palette();
    if (m_hovered) {
        painter.fillRect(rect(), hoverTint(colours));
    }
    const QRect area = rect().adjusted(leftMargin(), kVerticalMargin, -kHorizontalMargin, -kVerticalMargin);
    const QRect captionRow = titleRow();

    painter.setFont(captionFont(QFont::DemiBold));
    painter.setPen(QVColors::tone(QVColors::Tone::secondary, colours));
    const QStringList title = titleLines(area.width());
    for (int line = 0; line < title.size(); ++line) {
        painter.drawText(captionRow.translated(0, line * captionRow.height()), Qt::AlignLeft | Qt::AlignVCenter,
                         title.at(line));
    }
    painter.setFont(captionFont(QFont::Medium));
    painter.setPen(captionInk(colours, m_copied));
    painter.drawText(captionRect(), Qt::AlignRight | Qt::AlignVCenter, captionText());

    painter.setFont(textFont());
    painter.setPen(QVColors::tone(hasText() ? QVColors::Tone::primary : QVColors::Tone::secondary, colours));
    const int titleBottom = captionRow.top() + static_cast<int>(title.size()) * captionRow.height();
    const QRect textArea(area.left(), titleBottom + kRowSpacing, area.width(),
                         area.bottom() + 1 - titleBottom - kRowSpacing);
    painter.drawText(textArea, Qt::AlignLeft | Qt::AlignTop, elided(area.width()));
}

void LastTranscriptionPreview::enterEvent(QEnterEvent* event) {
    QAbstractButton::enterEvent(event);
    m_hovered = true;
    update();
}

void LastTranscriptionPreview::leaveEvent(QEvent* event) {
    QAbstractButton::leaveEvent(event);
    m_hovered = false;
    update();
}
