/*
 * Builds one static sheet of the shared widgets, each put in a given state by hand, so that a
 * picture of it shows them side by side. The constructor at the end does the assembly from top to
 * bottom: a row of cards, then a left column of text styles, tones, hues and controls beside a
 * right column of symbols. The helpers before it each make one widget or group, set its state and
 * hand it back for a layout to place. Widgets get their parent when they are made and are deleted
 * with it. No signals are connected and the gallery keeps no pointers.
 */
#include "CommonGallery.h"

#include "ui/common/ButtonStyle.h"
#include "ui/common/Card.h"
#include "ui/common/DisclosureChevron.h"
#include "ui/common/SegmentedPicker.h"
#include "ui/common/QVColors.h"
#include "ui/common/Symbol.h"
#include "ui/common/SymbolView.h"
#include "ui/common/TextLabel.h"
#include "ui/common/TextStyle.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include <array>
#include <utility>

namespace {

// A round swatch of one hue.
class Swatch : public QWidget {
public:
    // The size is fixed here once, after scaling, so a later change of scale does not resize a
    // swatch that already exists.
    Swatch(QVColors::Hue hue, QWidget* parent) : QWidget(parent), m_hue(hue) {
        const int side = TextStyles::scaled(12);
        setFixedSize(side, side);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.setPen(Qt::NoPen);
        // The hue is looked up at each paint from the current palette, so a swatch follows a
        // palette change at its next repaint. The labels beside the swatches get a colour worked
        // out once, at construction.
        painter.setBrush(QVColors::hue(m_hue, palette()));
        // Drawing one pixel inside the edges leaves room for the smoothed rim, which the widget's
        // bounds would otherwise cut flat. A side of 12 gives a circle 10 across.
        painter.drawEllipse(QRectF(rect()).adjusted(1, 1, -1, -1));
    }

private:
    QVColors::Hue m_hue;
};

// Makes a card held in one combination of selected and hovered. The two flags are used twice, to
// set the card and to write its caption, so picture and figures describe the same state.
QWidget* stateCard(const QString& title, bool selected, bool hovered, QWidget* parent) {
    auto* card = new Card(parent);
    // The hovered state comes from the argument, so tracking is turned off before it is set: where
    // the pointer happens to be must not decide what the card shows.
    card->setTracksHover(false);
    card->setSelected(selected);
    card->setHovered(hovered);
    // Comes after both setters, so that a transition they start is brought to its end and the card
    // is not pictured halfway.
    card->finishAnimation();
    card->setFixedHeight(92);
    auto* layout = new QVBoxLayout(card);
    layout->setContentsMargins(14, 12, 14, 12);
    layout->setSpacing(4);
    auto* symbol = new SymbolView(QStringLiteral("waveform"), 18, card);
    symbol->setColour(QVColors::accent(card->palette()));
    layout->addWidget(symbol);
    layout->addWidget(new TextLabel(title, TextStyle::headline, QVColors::Tone::primary, card));
    // The figures are asked from Card itself with the same flags, not typed in, so the caption
    // follows when the card's look is changed.
    const Card::Look look = Card::look(selected, hovered);
    layout->addWidget(
        new TextLabel(QStringLiteral("border %1 · shadow %2").arg(look.borderWidth).arg(look.shadowOpacity),
                      TextStyle::caption, QVColors::Tone::secondary, card));
    layout->addStretch();
    return card;
}

// The prominent style needs a colour and takes the accent from the button's own palette; the
// bordered style needs none. Enabling is a separate flag, so either style can be shown in both
// states.
QPushButton* button(const QString& text, bool prominent, bool enabled, QWidget* parent) {
    auto* made = new QPushButton(text, parent);
    if (prominent) {
        ButtonStyle::prominent(made, QVColors::accent(made->palette()));
    } else {
        ButtonStyle::bordered(made);
    }
    made->setEnabled(enabled);
    return made;
}

QCheckBox* box(const QString& text, Qt::CheckState state, bool enabled, QWidget* parent) {
    auto* made = new QCheckBox(text, parent);
    // Only the partly checked box gets the third state. A click on the others then moves between
    // on and off alone.
    made->setTristate(state == Qt::PartiallyChecked);
    made->setCheckState(state);
    made->setEnabled(enabled);
    return made;
}

// The shared controls drawn around words, in each state a page shows: they grow with the desktop's font.
QWidget* controls(QWidget* parent) {
    auto* area = new QWidget(parent);
    auto* rows = new QVBoxLayout(area);
    rows->setContentsMargins(0, 4, 0, 0);
    rows->setSpacing(8);
    // A row layout made without a parent is owned by nobody until addLayout() hands it to the
    // column. The widgets in it belong to the area from the start.
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    buttons->addWidget(button(QStringLiteral("Bordered"), false, true, area));
    buttons->addWidget(button(QStringLiteral("Disabled"), false, false, area));
    buttons->addWidget(button(QStringLiteral("Prominent"), true, true, area));
    buttons->addWidget(button(QStringLiteral("Disabled"), true, false, area));
    buttons->addStretch();
    rows->addLayout(buttons);
    auto* picker = new SegmentedPicker({QStringLiteral("Default"), QStringLiteral("On"), QStringLiteral("Off")}, 180,
                                       area);
    // Chooses the middle segment, "On", so that the chosen one is seen with a neighbour on each
    // side.
    picker->setCurrentIndex(1);
    rows->addWidget(picker);
    auto* boxes = new QHBoxLayout;
    boxes->setSpacing(12);
    boxes->addWidget(box(QStringLiteral("Off"), Qt::Unchecked, true, area));
    boxes->addWidget(box(QStringLiteral("On"), Qt::Checked, true, area));
    boxes->addWidget(box(QStringLiteral("Waiting"), Qt::PartiallyChecked, true, area));
    boxes->addWidget(box(QStringLiteral("Disabled"), Qt::Unchecked, false, area));
    boxes->addStretch();
    rows->addLayout(boxes);
    auto* chevrons = new QHBoxLayout;
    chevrons->setSpacing(8);
    auto* closed = new DisclosureChevron(10, 0, area);
    auto* open = new DisclosureChevron(10, 0, area);
    // Both chevrons are made with the same arguments, so this call alone sets the open one apart.
    open->setOpen(true, false);
    chevrons->addWidget(closed);
    chevrons->addWidget(new TextLabel(QStringLiteral("Closed"), TextStyle::caption, QVColors::Tone::secondary, area));
    chevrons->addSpacing(8);
    chevrons->addWidget(open);
    chevrons->addWidget(new TextLabel(QStringLiteral("Open"), TextStyle::caption, QVColors::Tone::secondary, area));
    chevrons->addStretch();
    rows->addLayout(chevrons);
    return area;
}

}  // namespace

CommonGallery::CommonGallery(QWidget* parent) : QWidget(parent) {
    // A plain child widget is transparent. With this the sheet paints its own window colour even
    // when it is placed inside another widget.
    setAutoFillBackground(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 20);
    layout->setSpacing(10);

    layout->addWidget(new TextLabel(QStringLiteral("Cards"), TextStyle::title2, QVColors::Tone::primary, this));
    auto* cards = new QHBoxLayout;
    cards->setSpacing(16);
    // The first flag is selected, the second hovered, and the four calls go through each
    // combination. Swapping the flags would still compile but put the wrong title on two cards.
    cards->addWidget(stateCard(QStringLiteral("Resting"), false, false, this));
    cards->addWidget(stateCard(QStringLiteral("Hovered"), false, true, this));
    cards->addWidget(stateCard(QStringLiteral("Selected"), true, false, this));
    cards->addWidget(stateCard(QStringLiteral("Selected and hovered"), true, true, this));
    layout->addLayout(cards);
    layout->addSpacing(8);

    auto* columns = new QHBoxLayout;
    columns->setSpacing(32);
    auto* styles = new QVBoxLayout;
    styles->setSpacing(2);
    styles->addWidget(new TextLabel(QStringLiteral("Text styles"), TextStyle::title2, QVColors::Tone::primary, this));
    // Each style's size comes from the style table, so the gallery cannot show a stale figure.
    const std::array<std::pair<TextStyle, const char*>, 11> styleNames = {{
        {TextStyle::largeTitle, "Large title %1"},
        {TextStyle::title1, "Title 1 %1"},
        {TextStyle::title2, "Title 2 %1"},
        {TextStyle::title3, "Title 3 %1"},
        {TextStyle::headline, "Headline %1 semibold"},
        {TextStyle::body, "Body %1"},
        {TextStyle::callout, "Callout %1"},
        {TextStyle::subheadline, "Subheadline %1"},
        {TextStyle::footnote, "Footnote %1"},
        {TextStyle::caption, "Caption %1"},
        {TextStyle::caption2, "Caption 2 %1 medium"},
    }};
    // The array's length is written out by hand. A count larger than the rows would leave an entry
    // with a null name, which shows as an empty label, so change both together. Each name also
    // needs its %1, since arg() has nowhere to put the size without it.
    for (const auto& [style, name] : styleNames) {
        const QString text = QString::fromUtf8(name).arg(TextStyles::designPixels(style));
        styles->addWidget(new TextLabel(text, style, QVColors::Tone::primary, this));
    }
    styles->addSpacing(8);
    styles->addWidget(new TextLabel(QStringLiteral("Tones"), TextStyle::title2, QVColors::Tone::primary, this));
    const std::array<std::pair<QVColors::Tone, const char*>, 3> tones = {{
        {QVColors::Tone::primary, "Primary text"},
        {QVColors::Tone::secondary, "Secondary text"},
        {QVColors::Tone::tertiary, "Tertiary text"},
    }};
    for (const auto& [tone, name] : tones) {
        styles->addWidget(new TextLabel(QString::fromUtf8(name), TextStyle::body, tone, this));
    }
    // The faintest tone never carries words: shown as what it is drawn as, a rule.
    auto* quaternary = new QHBoxLayout;
    quaternary->setSpacing(8);
    auto* rule = new QWidget(this);
    rule->setFixedSize(TextStyles::scaled(32), TextStyles::scaled(3));
    // A bare QWidget draws nothing of its own. Filling the background paints it in the palette's
    // Window colour, which is why the tone is stored under that role below.
    rule->setAutoFillBackground(true);
    QPalette ruleColours = rule->palette();
    ruleColours.setColor(QPalette::Window, QVColors::tone(QVColors::Tone::quaternary, palette()));
    rule->setPalette(ruleColours);
    quaternary->addWidget(rule, 0, Qt::AlignVCenter);
    quaternary->addWidget(new TextLabel(QStringLiteral("Quaternary — rules and plates, never text"), TextStyle::body,
                                        QVColors::Tone::secondary, this));
    quaternary->addStretch();
    styles->addLayout(quaternary);
    styles->addSpacing(8);
    styles->addWidget(new TextLabel(QStringLiteral("Hues"), TextStyle::title2, QVColors::Tone::primary, this));
    auto* hues = new QHBoxLayout;
    hues->setSpacing(6);
    const std::array<std::pair<QVColors::Hue, const char*>, 7> hueNames = {{
        {QVColors::Hue::red, "red"},
        {QVColors::Hue::orange, "orange"},
        {QVColors::Hue::yellow, "yellow"},
        {QVColors::Hue::green, "green"},
        {QVColors::Hue::blue, "blue"},
        {QVColors::Hue::purple, "purple"},
        {QVColors::Hue::gray, "gray"},
    }};
    for (const auto& [hue, name] : hueNames) {
        hues->addWidget(new Swatch(hue, this));
        auto* label = new TextLabel(QString::fromUtf8(name), TextStyle::caption, QVColors::Tone::secondary, this);
        // The label wears the hue it names, so each hue is seen both as a filled shape and as
        // small text.
        label->setColour(QVColors::hue(hue, palette()));
        hues->addWidget(label);
        // Added to the row's own spacing of 6: a swatch stands 6 from its name, and a name 10 from
        // the next swatch, which keeps the pairs apart.
        hues->addSpacing(4);
    }
    hues->addStretch();
    styles->addLayout(hues);
    styles->addSpacing(8);
    styles->addWidget(new TextLabel(QStringLiteral("Controls"), TextStyle::title2, QVColors::Tone::primary, this));
    styles->addWidget(controls(this));
    styles->addStretch();
    columns->addLayout(styles);

    auto* symbols = new QVBoxLayout;
    symbols->addWidget(new TextLabel(QStringLiteral("Symbols"), TextStyle::title2, QVColors::Tone::primary, this));
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(6);
    // The list comes from Symbol, so a symbol added there appears here without an edit. An empty
    // list leaves only the title.
    const QStringList names = Symbol::names();
    constexpr int kColumns = 2;
    for (int i = 0; i < names.size(); ++i) {
        auto* symbol = new SymbolView(names[i], 18, this);
        symbol->setTone(QVColors::Tone::primary);
        // Each symbol takes two grid columns, one for the picture and one for the name, hence the
        // doubling. Symbol 5 goes to row 2, with its picture in column 2 and its name in column 3.
        grid->addWidget(symbol, i / kColumns, (i % kColumns) * 2);
        grid->addWidget(new TextLabel(names[i], TextStyle::callout, QVColors::Tone::secondary, this), i / kColumns,
                        (i % kColumns) * 2 + 1);
    }
    symbols->addLayout(grid);
    symbols->addStretch();
    // Only this column has a stretch factor, so spare width goes to the symbols and the styles
    // keep the width they ask for.
    columns->addLayout(symbols, 1);
    layout->addLayout(columns, 1);
}
