#pragma once

#include "ui/models/ModelCardContent.h"

#include <QWidget>

// A short text on a capsule: the recommendation and section badges (text in the colour, the capsule
// the same colour at 12 %), and the "Active" pill (white symbol and text on the full colour).
class ModelBadge : public QWidget {
    Q_OBJECT

public:
    enum class Kind { tinted, filled };

    ModelBadge(const QString& text, ModelPageColor color, Kind kind = Kind::tinted, QWidget* parent = nullptr);

    QString text() const { return m_text; }
    // The colour the text is drawn in: readable on the capsule in either appearance.
    QColor ink() const;
    ModelPageColor color() const { return m_color; }
    void setBadge(const QString& text, ModelPageColor color);
    // A symbol before the text (the "Active" pill's check mark).
    void setSymbol(const QString& name);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QFont textFont() const;
    int horizontalPadding() const;

    QString m_text;
    ModelPageColor m_color;
    Kind m_kind;
    QString m_symbol;
};
