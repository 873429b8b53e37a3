#include "ui/dashboard/StoryCard.h"

#include "ui/common/AnimatedValue.h"
#include "ui/common/Appearance.h"
#include "ui/common/CountingFigure.h"
#include "ui/common/MotionCurves.h"
#include "ui/common/QVColors.h"
#include "ui/common/RoundedPanel.h"
#include "ui/common/ScaleFadeEffect.h"
#include "ui/common/SymbolView.h"
#include "ui/common/TextLabel.h"
#include "ui/dashboard/MathRow.h"
#include "ui/dashboard/stats/DashboardFormat.h"
#include "ui/dashboard/stats/DashboardMetrics.h"
#include "ui/dashboard/stats/StoryFigures.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {

constexpr int kVerticalInset = 16;
constexpr int kHorizontalInset = 32;
// The figures box starts a little smaller and transparent, and grows into place.
constexpr double kHiddenScale = 0.95;
const AnimatedValue::Spring kRevealSpring = AnimatedValue::Spring::response(0.5, 0.7);
constexpr double kHideSeconds = 0.6;

// The figures are large type in orange and green: on the light window those hues are deepened until
// they read at 3:1 on the figures box; the dark window's shades read as they are.
constexpr int kLightFigureDarkening = 140;

QColor figure(QVColors::Hue hue, const QPalette& palette) {
    const QColor shade = QVColors::hue(hue, palette);
    return Appearance::isDark(palette) ? shade : shade.darker(kLightFigureDarkening);
}

QColor orange(const QPalette& palette) {
    return figure(QVColors::Hue::orange, palette);
}

QColor storyGreen(const QPalette& palette) {
    return figure(QVColors::Hue::green, palette);
}

// The figures box's plate: the text colour at 6 % over the card.
constexpr qreal kBoxTint = 0.06;

QColor boxTint(const QPalette& palette) {
    return QVColors::withAlpha(palette.color(QPalette::WindowText), kBoxTint);
}

// What the figures' words are seen on: the box over either end of the card's sheen.
QList<QColor> boxSurfaces(const QPalette& palette) {
    QList<QColor> surfaces;
    for (const QColor& card : QVColors::cardSurfaces(palette)) {
        surfaces << QVColors::over(boxTint(palette), card);
    }
    return surfaces;
}

TextLabel* text(const QString& content, int pixels, QFont::Weight weight, QVColors::Tone tone, QWidget* parent,
                FontDesign design = FontDesign::standard) {
    auto* label = new TextLabel(content, TextStyle::body, tone, parent);
    label->setSystemFont(pixels, weight, design);
    return label;
}

// A horizontal rule of the box: 2 pixels of the text colour at 20 %.
QWidget* rule(QWidget* parent) {
    auto* line = new RoundedPanel(
        0, [](const QPalette& palette) { return QVColors::withAlpha(palette.color(QPalette::WindowText), 0.2); },
        parent);
    line->setFixedHeight(2);
    return line;
}

// `widget` with extra room above and below.
QWidget* spaced(QWidget* widget, int above, int below) {
    auto* holder = new QWidget(widget->parentWidget());
    auto* layout = new QVBoxLayout(holder);
    layout->setContentsMargins(0, above, 0, below);
    layout->addWidget(widget);
    return holder;
}

}  // namespace

StoryCard::StoryCard(Clock& clock, bool animates, QWidget* parent)
    : Card(parent), m_reveal(new AnimatedValue(clock, 0.0, this)), m_animates(animates) {
    setTracksHover(false);  // the story only tells: it does not rise under the pointer
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(kHorizontalInset, kVerticalInset, kHorizontalInset, kVerticalInset);
    // One of the two shows at a time, and the card takes its height.
    m_empty = buildEmptyState();
    m_narrative = buildNarrative();
    m_wordFigure = new CountingFigure(clock, animates, m_words, DashboardFormat::roundedNumber);
    connect(m_wordFigure, &CountingFigure::textChanged, m_words, &TextLabel::setText);
    layout->addWidget(m_empty);
    layout->addWidget(m_narrative);
    m_narrative->hide();
    connect(m_reveal, &AnimatedValue::valueChanged, this, &StoryCard::applyReveal);
    applyColours();
    applyReveal();
}

QWidget* StoryCard::buildEmptyState() {
    auto* page = new QWidget(this);
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 20, 0, 20);
    column->setSpacing(12);
    m_emptySymbol = new SymbolView(QStringLiteral("mic.badge.plus"), 48, page);
    m_emptySymbol->setTone(QVColors::Tone::quaternary);
    column->addWidget(m_emptySymbol, 0, Qt::AlignHCenter);
    m_emptyTexts << text(QStringLiteral("Press your hotkey to start your first transcription"), 16, QFont::Medium,
                         QVColors::Tone::secondary, page)
                 << text(QStringLiteral("Your time savings will appear here"), 13, QFont::Normal,
                         QVColors::Tone::tertiary, page);
    for (TextLabel* label : m_emptyTexts) {
        label->setAlignment(Qt::AlignCenter);
        label->setWordWrap(true);
        column->addWidget(label);
    }
    return page;
}

QWidget* StoryCard::buildNarrative() {
    auto* page = new QWidget(this);
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);

    auto* wordsRow = new QHBoxLayout;
    wordsRow->setSpacing(0);
    m_wordsBefore = text(QStringLiteral("You've dictated "), 20, QFont::Medium, QVColors::Tone::secondary, page);
    m_words = text(QStringLiteral("0"), 32, QFont::Bold, QVColors::Tone::primary, page);
    m_wordsAfter = text(QStringLiteral(" words"), 20, QFont::Medium, QVColors::Tone::secondary, page);
    wordsRow->addStretch(1);
    for (TextLabel* label : {m_wordsBefore, m_words, m_wordsAfter}) {
        wordsRow->addWidget(label, 0, Qt::AlignVCenter);
    }
    wordsRow->addStretch(1);
    column->addLayout(wordsRow);

    auto* box = new RoundedPanel(12, boxTint, page);
    m_box = box;
    auto* rows = new QVBoxLayout(box);
    rows->setContentsMargins(20, 12, 20, 12);
    rows->setSpacing(4);
    m_typing = new MathRow(std::nullopt, QStringLiteral("Typing would have taken you"), orange, 0.6, boxSurfaces, box);
    m_dictated = new MathRow(QString(QChar(0x2212)), QStringLiteral("but instead you dictated for"),
                             QVColors::accentForeground, 0.6, boxSurfaces, box);
    rows->addWidget(spaced(m_typing, 4, 4));
    rows->addWidget(spaced(m_dictated, 4, 4));
    rows->addWidget(spaced(rule(box), 6, 6));

    auto* savedRow = new QWidget(box);
    auto* saved = new QHBoxLayout(savedRow);
    saved->setContentsMargins(0, 0, 0, 4);
    saved->setSpacing(0);
    auto* sparklesColumn = new QWidget(savedRow);
    sparklesColumn->setFixedWidth(MathRow::kOperatorColumn);
    auto* sparklesLayout = new QHBoxLayout(sparklesColumn);
    sparklesLayout->setContentsMargins(0, 0, 0, 0);
    m_sparkles = new SymbolView(QStringLiteral("sparkles"), 20, sparklesColumn);
    sparklesLayout->addWidget(m_sparkles, 0, Qt::AlignCenter);
    m_savedLabel = text(QStringLiteral("So you saved"), 16, QFont::DemiBold, QVColors::Tone::primary, savedRow);
    m_saved = text(QStringLiteral("0s"), 34, QFont::Bold, QVColors::Tone::primary, savedRow, FontDesign::monospaced);
    saved->addWidget(sparklesColumn, 0, Qt::AlignVCenter);
    saved->addWidget(m_savedLabel, 0, Qt::AlignVCenter);
    saved->addStretch(1);
    saved->addSpacing(12);
    saved->addWidget(m_saved, 0, Qt::AlignVCenter);
    rows->addWidget(savedRow);

    m_factorRow = new QWidget(box);
    auto* factor = new QHBoxLayout(m_factorRow);
    factor->setContentsMargins(0, 0, 0, 0);
    factor->setSpacing(0);
    m_factor = text(QString(), 20, QFont::Bold, QVColors::Tone::primary, m_factorRow);
    m_factorTail =
        text(QStringLiteral(" faster than typing"), 13, QFont::DemiBold, QVColors::Tone::primary, m_factorRow);
    factor->addStretch(1);
    factor->addWidget(m_factor, 0, Qt::AlignBaseline);
    factor->addWidget(m_factorTail, 0, Qt::AlignBaseline);
    rows->addWidget(m_factorRow);

    QSizePolicy keepsRoom = box->sizePolicy();
    keepsRoom.setRetainSizeWhenHidden(true);
    box->setSizePolicy(keepsRoom);
    column->addWidget(box, 0);
    return page;
}

void StoryCard::setMetrics(const DashboardMetrics& metrics, std::optional<Reset> reset) {
    const bool narrative = metrics.totalTranscriptions >= 1;
    m_narrative->setVisible(narrative);
    m_empty->setVisible(!narrative);
    m_reset = reset;
    if (!narrative) {
        applyEmptyTexts();
        // The story told again after a reset starts from its new figures, not from the old ones.
        m_wordFigure->clear();
        return;
    }
    m_wordFigure->setValue(static_cast<double>(metrics.totalWords));
    // The figures are read as a sum, so the saved one is the difference of the two shown.
    const StoryFigures figures = StoryFigures::of(metrics.typingTime, metrics.totalRecordingTime);
    m_typing->setValue(figures.typing);
    m_dictated->setValue(figures.dictated);
    m_saved->setText(figures.saved);
    const bool factor = showsFactor(metrics.speedMultiplier);
    m_factor->setText(factor ? DashboardFormat::factor(metrics.speedMultiplier) : QString());
    m_factorRow->setVisible(factor);
}

void StoryCard::setSetupUnfinished(bool unfinished) {
    if (m_setupUnfinished != unfinished) {
        m_setupUnfinished = unfinished;
        applyEmptyTexts();
    }
}

void StoryCard::applyEmptyTexts() {
    // Not "your first transcription" to someone whose history is full of them.
    m_emptySymbol->setName(m_reset ? QStringLiteral("arrow.counterclockwise") : QStringLiteral("mic.badge.plus"));
    QString invitation = QStringLiteral("Press your hotkey to start your first transcription");
    if (m_reset) {
        invitation = resetText(m_reset->day, m_reset->today);
    } else if (m_setupUnfinished) {
        // The hotkey does nothing yet: the banners above say what it still needs.
        invitation = QStringLiteral("Finish the steps above, then press your hotkey");
    }
    m_emptyTexts.front()->setText(invitation);
    // Nor that savings are still to come above a chart of the week's: the history keeps them.
    m_emptyTexts.back()->setText(m_reset ? QStringLiteral("Statistics count again from your next dictation. The chart "
                                                          "shows the last seven days of your history.")
                                         : QStringLiteral("Your time savings will appear here"));
}

bool StoryCard::showsNarrative() const {
    return !m_narrative->isHidden();
}

QString StoryCard::resetText(const QDate& day, const QDate& today) {
    if (day >= today) {
        return QStringLiteral("Statistics were reset today");
    }
    return QStringLiteral("Statistics were reset on ") + DashboardFormat::day(day);
}

bool StoryCard::showsFactor(double multiplier) {
    return multiplier >= kFactorShownFrom;  // false for not a number too
}

void StoryCard::setAchievementVisible(bool visible, Reveal how) {
    m_achievementVisible = visible;
    const double target = visible ? 1.0 : 0.0;
    switch (m_animates ? how : Reveal::immediately) {
    case Reveal::spring:
        m_reveal->animate(target, kRevealSpring);
        break;
    case Reveal::fade:
        m_reveal->animate(target, AnimatedValue::Timing{kHideSeconds, MotionCurves::easeInOut()});
        break;
    case Reveal::immediately:
        m_reveal->set(target);
        break;
    }
}

double StoryCard::revealProgress() const {
    return m_reveal->value();
}

void StoryCard::applyReveal() {
    const double progress = m_reveal->value();
    // Shown and at rest, the box is drawn as it is. An effect left on it would lie inside the page's own
    // cross-fade when the user goes to another page, and Qt cannot draw one effect inside another: it
    // logs a painter already at work and drops the box from those frames.
    // Gone and at rest, it is hidden the same way, keeping its room.
    // Moving while the page itself fades in or out, it is drawn the same way, shown once it has begun to
    // come: the page's fade is the motion the user sees.
    const bool atRest = !m_reveal->isMoving() && (progress >= 1.0 || progress <= 0.0);
    if (atRest || !ScaleFadeEffect::canDrawThrough(m_box)) {
        if (m_effect != nullptr) {
            m_box->setGraphicsEffect(nullptr);
            m_effect = nullptr;
        }
        m_box->setVisible(atRest ? progress >= 1.0 : progress > 0.0);
        return;
    }
    m_box->setVisible(true);
    if (m_effect == nullptr) {
        m_effect = new ScaleFadeEffect(m_box);
        m_box->setGraphicsEffect(m_effect);
    }
    m_effect->setScaleAndOpacity(kHiddenScale + (1 - kHiddenScale) * progress, progress);
}

QString StoryCard::wordsLine() const {
    return m_wordsBefore->text() + m_words->text() + m_wordsAfter->text();
}

QString StoryCard::wordCount() const {
    return m_words->text();
}

QString StoryCard::savedText() const {
    return m_savedLabel->text() + QLatin1Char(' ') + m_saved->text();
}

QString StoryCard::factorText() const {
    return m_factorRow->isHidden() ? QString() : m_factor->text() + m_factorTail->text();
}

QStringList StoryCard::emptyStateTexts() const {
    QStringList texts;
    for (const TextLabel* label : m_emptyTexts) {
        texts << label->text();
    }
    return texts;
}

void StoryCard::changeEvent(QEvent* event) {
    Card::changeEvent(event);
    if (Appearance::isPaletteChange(event)) {
        applyColours();
    }
}

void StoryCard::applyColours() {
    const QPalette& colours = palette();
    const QColor text = colours.color(QPalette::WindowText);
    m_words->setColour(QVColors::accentForeground(colours));
    const QList<QColor> surfaces = boxSurfaces(colours);
    // The story's quieter words keep their fade where it reads and deepen where it would not.
    m_savedLabel->setColour(QVColors::legible(QVColors::withAlpha(text, 0.7), surfaces));
    m_saved->setColour(storyGreen(colours));
    m_sparkles->setColour(storyGreen(colours));
    m_factor->setColour(storyGreen(colours));
    m_factorTail->setColour(QVColors::legible(QVColors::withAlpha(storyGreen(colours), 0.7), surfaces));
}
