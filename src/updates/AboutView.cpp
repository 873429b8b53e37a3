#include "updates/AboutView.h"

#include "platform/base/BundleInfo.h"
#include "platform/base/UserDefaults.h"
#include "platform/update/UpdateFramework.h"
#include "ui/common/Card.h"
#include "ui/common/Divider.h"
#include "ui/common/LinkOpener.h"
#include "ui/common/QVColors.h"
#include "ui/common/SymbolView.h"
#include "ui/common/TextLabel.h"
#include "updates/AboutLinkRow.h"
#include "updates/AppUpdaterController.h"
#include "updates/FeedbackPopover.h"
#include "updates/FeedbackService.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QUrl>
#include <QVBoxLayout>

namespace {

constexpr int kIconSize = 96;
constexpr qreal kIconCornerRadius = 20.0;
constexpr int kFallbackSymbolSize = 64;

const QString kTagline =
    QStringLiteral("Local-only voice transcription for Linux.\nYour voice never leaves your device.");

struct Acknowledgment {
    const char* name;
    const char* description;
    bool onlyWithUpdates = false;
};
// The libraries behind speech recognition, global keys, Open at Login and updates.
constexpr Acknowledgment kAcknowledgments[] = {
    {"whisper.cpp", "Local speech recognition engine"},
    {"Xlib and XInput 2", "Global hotkey handling"},
    {"XDG Autostart", "Open at Login"},
    // Credited for the updates it checks: a copy that cannot check for updates does not claim them.
    {"OpenSSL", "Automatic software updates", true},
};

QString entryOrUnknown(const std::optional<QString>& entry) {
    return entry ? *entry : QStringLiteral("Unknown");
}

QWidget* heading(const QString& symbol, const QString& title, QWidget* parent) {
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    layout->addWidget(new SymbolView(symbol, TextStyle::title3, row));
    auto* label = new TextLabel(title, TextStyle::title3, QVColors::Tone::primary, row);
    label->setTextStyle(TextStyle::title3, QFont::DemiBold);
    layout->addWidget(label);
    layout->addStretch();
    return row;
}

// The application's icon at 96 × 96 in a rounded square, or the microphone symbol when it has none.
QWidget* applicationIcon(QWidget* parent) {
    const QIcon icon = QApplication::windowIcon();
    if (icon.isNull()) {
        auto* symbol = new SymbolView(QStringLiteral("mic.circle.fill"), kFallbackSymbolSize, parent);
        symbol->setColour(QVColors::accentForeground(parent->palette()));
        return symbol;
    }
    const qreal ratio = parent->devicePixelRatioF();
    QPixmap rounded(QSize(kIconSize, kIconSize) * ratio);
    rounded.setDevicePixelRatio(ratio);
    rounded.fill(Qt::transparent);
    QPainter painter(&rounded);
    painter.setRenderHint(QPainter::Antialiasing, true);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(0, 0, kIconSize, kIconSize), kIconCornerRadius, kIconCornerRadius);
    painter.setClipPath(clip);
    painter.drawPixmap(QRect(0, 0, kIconSize, kIconSize), icon.pixmap(QSize(kIconSize, kIconSize), ratio));
    painter.end();
    auto* label = new QLabel(parent);
    label->setPixmap(rounded);
    label->setFixedSize(kIconSize, kIconSize);
    label->setAccessibleName(QStringLiteral("Quelvox"));
    return label;
}

}  // namespace

AboutView::Links AboutView::Links::fromBundle() {
    const BundleInfo& bundle = BundleInfo::main();
    return {bundle.websiteUrl, bundle.supportEmail, FeedbackService::isAvailable(UserDefaults::standard()),
            AppUpdaterController::shared().framework().hasFeed()};
}

AboutView::AboutView(QWidget* parent) : AboutView(Links::fromBundle(), Clock::system(), parent) {}

AboutView::AboutView(Links links, Clock& clock, QWidget* parent)
    : QWidget(parent), m_links(std::move(links)), m_clock(clock) {
    setObjectName(QStringLiteral("about"));
    setMinimumWidth(kMinimumWidth);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);  // the settings page insets its tabs
    column->setSpacing(24);
    column->addWidget(makeHeader());
    column->addWidget(makeLinks());
    column->addWidget(makeAcknowledgments());
    column->addStretch();
}

QString AboutView::versionLine() {
    const BundleInfo& bundle = BundleInfo::main();
    return QStringLiteral("Version %1 (Build %2)")
        .arg(entryOrUnknown(bundle.shortVersion), entryOrUnknown(bundle.buildNumber));
}

QWidget* AboutView::makeHeader() {
    auto* card = new Card;
    card->setTracksHover(false);
    auto* layout = new QVBoxLayout(card);
    layout->setContentsMargins(16, 32, 16, 32);
    layout->setSpacing(16);
    layout->addWidget(applicationIcon(card), 0, Qt::AlignHCenter);
    auto* name = new TextLabel(QStringLiteral("Quelvox"), TextStyle::title1, QVColors::Tone::primary, card);
    name->setTextStyle(TextStyle::title1, QFont::Bold);
    layout->addWidget(name, 0, Qt::AlignHCenter);
    // A step above the captions of the rows below: under the name, the version is a line of its own.
    layout->addWidget(new TextLabel(versionLine(), TextStyle::callout, QVColors::Tone::secondary, card), 0,
                      Qt::AlignHCenter);
    auto* tagline = new TextLabel(kTagline, TextStyle::body, QVColors::Tone::secondary, card);
    tagline->setAlignment(Qt::AlignHCenter);
    layout->addWidget(tagline, 0, Qt::AlignHCenter);
    return card;
}

QWidget* AboutView::makeLinks() {
    auto* block = new QWidget;
    auto* layout = new QVBoxLayout(block);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(16);
    layout->addWidget(heading(QStringLiteral("link"), QStringLiteral("Links"), block));

    auto* card = new Card(block);
    card->setTracksHover(false);
    auto* rows = new QVBoxLayout(card);
    rows->setContentsMargins(16, 16, 16, 16);
    rows->setSpacing(0);
    const auto add = [&](AboutLinkRow* row) {
        if (rows->count() > 0) {
            rows->addWidget(new Divider(Qt::Horizontal, card));
        }
        rows->addWidget(row);
    };
    const auto addLink = [&](const QString& symbol, const QString& title, const QString& subtitle, const QUrl& url) {
        auto* row = new AboutLinkRow(symbol, title, subtitle, true, card);
        connect(row, &QAbstractButton::clicked, row, [url] { LinkOpener::open(url); });
        add(row);
    };
    if (!m_links.website.isEmpty()) {
        const QUrl website(m_links.website);
        addLink(QStringLiteral("globe"), QStringLiteral("Website"), website.host(), website);
    }
    if (!m_links.supportEmail.isEmpty()) {
        addLink(QStringLiteral("questionmark.circle"), QStringLiteral("Support"),
                QStringLiteral("Opens ") + m_links.supportEmail + QStringLiteral(" in your mail app"),
                QUrl(QStringLiteral("mailto:") + m_links.supportEmail + QStringLiteral("?subject=Support%20Request")));
    }
    if (!m_links.website.isEmpty()) {
        addLink(QStringLiteral("lock.shield"), QStringLiteral("Privacy Policy"),
                QStringLiteral("How we handle your data (we don't)"),
                QUrl(m_links.website + QStringLiteral("/privacy")));
    }
    if (m_links.feedback) {
        m_feedbackRow =
            new AboutLinkRow(QStringLiteral("bubble.left.and.text.bubble.right"), QStringLiteral("Send Feedback"),
                             QStringLiteral("Report bugs, request features, or share your experience"), false, card);
        connect(m_feedbackRow, &QAbstractButton::clicked, this, [this] { setShowFeedback(!m_showFeedback); });
        add(m_feedbackRow);
    }
    layout->addWidget(card);
    return block;
}

QWidget* AboutView::makeAcknowledgments() {
    auto* block = new QWidget;
    auto* layout = new QVBoxLayout(block);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(16);
    layout->addWidget(heading(QStringLiteral("heart"), QStringLiteral("Acknowledgments"), block));

    auto* card = new Card(block);
    card->setTracksHover(false);
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(12);
    column->addWidget(new TextLabel(QStringLiteral("Built with:"), TextStyle::headline, QVColors::Tone::primary, card));
    auto* list = new QVBoxLayout;
    list->setSpacing(6);
    for (const Acknowledgment& acknowledgment : kAcknowledgments) {
        if (acknowledgment.onlyWithUpdates && !m_links.updates) {
            continue;
        }
        auto* row = new QHBoxLayout;
        row->setSpacing(8);
        auto* name =
            new TextLabel(QString::fromUtf8(acknowledgment.name), TextStyle::body, QVColors::Tone::primary, card);
        name->setTextStyle(TextStyle::body, QFont::Medium);
        row->addWidget(name);
        // A dash between a name and what it does: an em dash, as everywhere in our words (a hyphen between
        // spaces reads as a typing slip), in the tone of what follows it: one thin stroke in the tertiary tone
        // read under 4.5:1.
        row->addWidget(new TextLabel(QStringLiteral("—"), TextStyle::body, QVColors::Tone::secondary, card));
        row->addWidget(new TextLabel(QString::fromUtf8(acknowledgment.description), TextStyle::body,
                                     QVColors::Tone::secondary, card));
        row->addStretch();
        list->addLayout(row);
    }
    column->addLayout(list);
    layout->addWidget(card);
    return block;
}

QList<AboutLinkRow*> AboutView::linkRows() const {
    return findChildren<AboutLinkRow*>();
}

void AboutView::setShowFeedback(bool show) {
    if (show == m_showFeedback) {
        return;
    }
    if (show && m_feedbackRow == nullptr) {
        return;  // no form to show without an address to send it to
    }
    m_showFeedback = show;
    if (show) {
        // A fresh form each time, beside the row. A form closed a moment ago may go after a fresh one
        // opened; and as it goes it is no form any more, so nothing of it is touched, not even through
        // m_popover, which still points at it then.
        const quint64 form = ++m_feedbackForms;
        m_popover = FeedbackPopover::popUp(m_feedbackRow, FeedbackPopover::Placement::besideCentre, m_clock);
        connect(m_popover, &QObject::destroyed, this, [this, form] {
            if (form == m_feedbackForms) {
                m_popover.clear();
                setShowFeedback(false);
            }
        });
    } else if (m_popover) {
        m_popover->close();
    }
    Q_EMIT showFeedbackChanged();
}
