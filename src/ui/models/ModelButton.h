#pragma once

#include "ui/models/ModelCardContent.h"

#include <QFont>
#include <QPushButton>

#include <optional>

// The small buttons of the models page: a symbol and a label in a given font, either bordered (a
// faint plate with a hairline, the text in the tint or the window text) or prominent (filled with the
// tint, or the accent, and white text).
class ModelButton : public QPushButton {
    Q_OBJECT

public:
    enum class Style { bordered, prominent };

    ModelButton(const QString& text, const QString& symbol, QFont font, Style style,
                std::optional<ModelPageColor> tint = std::nullopt, QWidget* parent = nullptr);

    Style buttonStyle() const { return m_style; }
    std::optional<ModelPageColor> tint() const { return m_tint; }
    QString symbol() const { return m_symbol; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QColor tintColour() const;

    QString m_symbol;
    QFont m_font;
    Style m_style;
    std::optional<ModelPageColor> m_tint;
    bool m_hovered = false;
};
