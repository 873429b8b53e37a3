#include "ui/onboarding/CauseNote.h"

#include "ui/common/SymbolView.h"
#include "ui/common/TextLabel.h"
#include "ui/common/TextStyle.h"
#include "ui/onboarding/OnboardingColors.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QSpacerItem>
#include <QVBoxLayout>

#include <algorithm>

namespace {
constexpr int kCauseNoteSpacing = 6;
constexpr int kSignSpacing = 8;
}  // namespace

CauseNote::CauseNote(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("causeNote"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(kCauseNoteSpacing);
    auto* row = new QHBoxLayout;
    row->setSpacing(kSignSpacing);
    row->addStretch(1);
    m_cause = new TextLabel(QString(), TextStyle::title3, QVColors::Tone::primary, this);
    m_cause->setObjectName(QStringLiteral("cause"));
    m_cause->setTextStyle(TextStyle::title3, QFont::DemiBold);
    // Several causes stand one under the other, each centred as the page is, not as a block flush left.
    m_cause->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    // The sign stands beside the cause's first line, the size of its letters.
    m_sign =
        new SymbolView(QStringLiteral("exclamationmark.triangle.fill"), TextStyle::title3, this);
    OnboardingColors::tint(m_sign, QVColors::Hue::orange);
    const int firstLine = (m_cause->fontMetrics().height() - m_sign->symbolSize()) / 2;
    m_sign->setContentsMargins(0, 0, 0, 0);
    auto* signColumn = new QVBoxLayout;
    signColumn->setContentsMargins(0, std::max(0, firstLine), 0, 0);
    signColumn->addWidget(m_sign);
    signColumn->addStretch(1);
    row->addLayout(signColumn);
    row->addWidget(m_cause, 0);
    // Room as wide as the sign after several centred causes, so that they centre on the page's middle as
    // the lines above and below them do, the sign hanging before them.
    m_balance = new QSpacerItem(0, 0, QSizePolicy::Fixed, QSizePolicy::Minimum);
    row->addSpacerItem(m_balance);
    row->addStretch(1);
    column->addLayout(row);
    m_remedy = new TextLabel(QString(), TextStyle::body, QVColors::Tone::secondary, this);
    m_remedy->setObjectName(QStringLiteral("remedy"));
    m_remedy->setAlignment(Qt::AlignCenter);
    m_remedy->setWordWrap(true);
    // A remedy that wraps breaks into even lines, not a full line and a word or two left alone.
    m_remedy->setBalancedWrap(true);
    column->addWidget(m_remedy);
}

void CauseNote::setCause(const QString& cause) {
    m_cause->setText(cause);
    fitCause();
}

void CauseNote::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    fitCause();
}

void CauseNote::fitCause() {
    const int balance = m_cause->text().contains(QLatin1Char('\n')) ? m_sign->sizeHint().width() + kSignSpacing : 0;
    const int room = std::max(1, width() - m_sign->sizeHint().width() - kSignSpacing - balance);
    const auto widest = [this](const QFont& font) {
        int natural = 0;
        for (const QString& line : m_cause->text().split(QLatin1Char('\n'))) {
            natural = std::max(natural, QFontMetrics(font).horizontalAdvance(line));
        }
        // A pixel to spare: a line exactly as wide as its label may still break at its last word.
        return natural + 1;
    };
    // A heading's size where each cause fits its line; a sentence too long for that is set a step smaller
    // (still heavier and darker than the explanation) rather than broken into a ragged pair.
    const QFont large = TextStyles::font(TextStyle::title3, QFont::DemiBold);
    const QFont font = widest(large) <= room ? large : TextStyles::font(TextStyle::headline);
    if (m_cause->font() != font) {
        m_cause->setFont(font);
    }
    const int wanted = widest(font);
    m_cause->setWordWrap(wanted > room);
    m_cause->setFixedWidth(std::min(wanted, room));
    if (m_balance->sizeHint().width() != balance) {
        m_balance->changeSize(balance, 0, QSizePolicy::Fixed, QSizePolicy::Minimum);
        if (layout() != nullptr) {
            layout()->invalidate();
        }
    }
}

void CauseNote::setRemedy(const QString& remedy) {
    m_remedy->setText(remedy);
    m_remedy->setVisible(!remedy.isEmpty());
}
