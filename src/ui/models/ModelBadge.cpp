#include "ui/models/ModelBadge.h"

#include "ui/common/QVColors.h"
#include "ui/common/Symbol.h"
#include "ui/common/TextStyle.h"
#include "ui/models/ModelPageColors.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

namespace {

constexpr qreal kTintOpacity = 0.12;
constexpr int kSymbolSpacing = 4;

}  // namespace

ModelBadge::ModelBadge(const QString& text, ModelPageColor color, Kind kind, QWidget* parent)
    : QWidget(parent), m_text(text), m_color(color), m_kind(kind) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleName(text);
}

void ModelBadge::setBadge(const QString& text, ModelPageColor color) {
    m_text = text;
    m_color = color;
    setAccessibleName(text);
    updateGeometry();
    update();
}

void ModelBadge::setSymbol(const QString& name) {
    m_symbol = name;
    updateGeometry();
    update();
}

QFont ModelBadge::textFont() const {
    return m_kind == Kind::filled ? TextStyles::systemFont(11, QFont::Bold)
                                  : TextStyles::systemFont(10, QFont::DemiBold);
}

QSize ModelBadge::sizeHint() const {
    const QFontMetrics metrics(textFont());
    const int horizontal = m_kind == Kind::filled ? 10 : 8;
    const int vertical = m_kind == Kind::filled ? 4 : 3;
    int width = metrics.horizontalAdvance(m_text);
    if (!m_symbol.isEmpty()) {
        width += 11 + kSymbolSpacing;
    }
    return {width + 2 * horizontal, metrics.height() + 2 * vertical};
}

void ModelBadge::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool filled = m_kind == Kind::filled;
    const QColor plate = filled ? ModelPageColors::solid(m_color)
                                : QVColors::withAlpha(ModelPageColors::fill(m_color, palette()), kTintOpacity);
    const QRectF box = QRectF(rect());
    QPainterPath capsule;
    capsule.addRoundedRect(box, box.height() / 2, box.height() / 2);
    painter.fillPath(capsule, plate);

    const QColor ink = filled ? QVColors::textOn(plate) : ModelPageColors::color(m_color, palette());
    const QFont font = textFont();
    const QFontMetrics metrics(font);
    qreal x = (box.width() - sizeHint().width()) / 2 + (m_kind == Kind::filled ? 10 : 8);
    if (!m_symbol.isEmpty()) {
        Symbol::paint(painter, m_symbol, QRectF(x, (box.height() - 11) / 2, 11, 11), ink);
        x += 11 + kSymbolSpacing;
    }
    painter.setFont(font);
    painter.setPen(ink);
    painter.drawText(QRectF(x, 0, metrics.horizontalAdvance(m_text) + 1, box.height()), Qt::AlignVCenter, m_text);
}
