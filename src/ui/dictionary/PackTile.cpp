#include "ui/dictionary/PackTile.h"

#include "ui/common/QVColors.h"
#include "ui/common/Symbol.h"
#include "ui/common/TextStyle.h"

#include <QPainter>
#include <QPainterPath>
#include <QStyle>
#include <QStyleOptionButton>

namespace {

constexpr int kNamePixels = 12;
constexpr int kTermsPixels = 11;
constexpr int kLineSpacing = 1;
constexpr qreal kIconFillOpacity = 0.12;
constexpr qreal kBorderOpacity = 0.6;

QFont nameFont() {
    return TextStyles::systemFont(kNamePixels, QFont::DemiBold);
}

QFont termsFont() {
    return TextStyles::systemFont(kTermsPixels);
}

// The tile's room, symbol and check box grow with the desktop's font as its words do.
int padding() {
    return TextStyles::scaled(PackTile::kPadding);
}

int tileSpacing() {
    return TextStyles::scaled(PackTile::kSpacing);
}

int iconFrame() {
    return TextStyles::scaled(PackTile::kIconFrame);
}

int iconPixels() {
    return TextStyles::scaled(PackTile::kIconPixels);
}

int markPixels() {
    return TextStyles::scaled(PackTile::kMarkPixels);
}

}  // namespace

PackTile::PackTile(const DictionaryPack& pack, QWidget* parent) : QAbstractButton(parent), m_pack(pack) {
    setCheckable(true);
    // Keyboard users reach the tiles with Tab; a click does not leave a focus ring behind.
    setFocusPolicy(Qt::TabFocus);
    setCursor(Qt::PointingHandCursor);
    setText(pack.name);
    setAccessibleName(pack.name);
    // A tile grows to the height of a neighbour whose name takes two lines, so that a row lines up.
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Minimum);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

QString PackTile::termsText() const {
    return QStringLiteral("%1 terms").arg(m_pack.entryCount);
}

int PackTile::textWidth(int tileWidth) {
    return std::max(1, tileWidth - 2 * padding() - iconFrame() - 2 * tileSpacing() - markPixels());
}

int PackTile::heightForWidth(int width) const {
    const QRect name =
        QFontMetrics(nameFont())
            .boundingRect(QRect(0, 0, textWidth(width), 1000), Qt::AlignLeft | Qt::TextWordWrap, m_pack.name);
    const int text = name.height() + kLineSpacing + QFontMetrics(termsFont()).height();
    return 2 * padding() + std::max(text, iconFrame());
}

QSize PackTile::sizeHint() const {
    const int width = 2 * padding() + iconFrame() + 2 * tileSpacing() + markPixels() +
                      QFontMetrics(nameFont()).horizontalAdvance(m_pack.name);
    return {width, heightForWidth(width)};
}

QSize PackTile::minimumSizeHint() const {
    return {2 * padding() + iconFrame() + 2 * tileSpacing() + markPixels(), sizeHint().height()};
}

void PackTile::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPalette& colours = palette();
    const bool ticked = isChecked();
    const QColor orange = QVColors::hue(QVColors::Hue::orange, colours);

    QPainterPath plate;
    plate.addRoundedRect(QRectF(rect()), kCornerRadius, kCornerRadius);
    painter.fillPath(plate, colours.color(QPalette::Base));
    if (ticked) {
        const qreal inset = kBorderWidth / 2;
        painter.setPen(QPen(QVColors::withAlpha(orange, kBorderOpacity), kBorderWidth));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset), kCornerRadius - inset,
                                kCornerRadius - inset);
    }

    const QRect content = rect().adjusted(padding(), padding(), -padding(), -padding());
    const int middle = content.center().y();
    const int frameSide = iconFrame();
    const int symbolSide = iconPixels();
    const QRectF frame(content.left(), middle - frameSide / 2.0, frameSide, frameSide);
    painter.setPen(Qt::NoPen);
    // White on the deep orange that carries it; unticked, the orange symbol on a tint of it.
    painter.setBrush(ticked ? QVColors::solid(QVColors::Hue::orange)
                            : QVColors::withAlpha(QVColors::vivid(QVColors::Hue::orange, colours), kIconFillOpacity));
    painter.drawRoundedRect(frame, kIconCornerRadius, kIconCornerRadius);
    const QRectF iconBox(frame.center().x() - symbolSide / 2.0, frame.center().y() - symbolSide / 2.0, symbolSide,
                         symbolSide);
    Symbol::paint(painter, m_pack.icon, iconBox, ticked ? QColor(Qt::white) : orange);

    // A check box, not a round mark: several packs can be ticked at once. Drawn by the app's style, so
    // that it is every other check box's, blue when ticked; the orange is the pack's own.
    const int markSide = markPixels();
    QStyleOptionButton box;
    box.initFrom(this);
    box.rect = QRect(content.right() + 1 - markSide, middle - markSide / 2, markSide, markSide);
    box.state |= ticked ? QStyle::State_On : QStyle::State_Off;
    style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, &painter, this);

    const int textLeft = content.left() + iconFrame() + tileSpacing();
    const int width = textWidth(this->width());
    const QFontMetrics termsMetrics(termsFont());
    const QRect name =
        QFontMetrics(nameFont()).boundingRect(QRect(0, 0, width, 1000), Qt::AlignLeft | Qt::TextWordWrap, m_pack.name);
    const int top = middle - (name.height() + kLineSpacing + termsMetrics.height()) / 2;
    painter.setFont(nameFont());
    painter.setPen(QVColors::tone(QVColors::Tone::primary, colours));
    painter.drawText(QRect(textLeft, top, width, name.height()), Qt::AlignLeft | Qt::TextWordWrap, m_pack.name);
    painter.setFont(termsFont());
    painter.setPen(QVColors::tone(QVColors::Tone::secondary, colours));
    painter.drawText(QRect(textLeft, top + name.height() + kLineSpacing, width, termsMetrics.height()),
                     Qt::AlignLeft | Qt::TextSingleLine, termsText());

    if (hasFocus()) {
        painter.setPen(QPen(QVColors::withAlpha(QVColors::accent(colours), 0.6), 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), kCornerRadius - 1, kCornerRadius - 1);
    }
}
