#pragma once

#include "ui/common/TextStyle.h"

#include <QAbstractButton>
#include <QColor>
#include <QPalette>
#include <QUrl>

#include <functional>

// Words drawn as a link, after a symbol if there is one, in one colour worked out from the palette at
// paint time so that it follows the appearance; underlined under the pointer or with the keyboard's focus,
// fainter while pressed. An arrow at the end of the words ("Ollama ↗") is drawn as a symbol as large as
// the letters. A link to an address is in the accent colour and opens the address in the
// desktop's browser when clicked; an action ("Copy", "View in History") does what its owner connects.
class LinkButton : public QAbstractButton {
    Q_OBJECT

public:
    using Colour = std::function<QColor(const QPalette&)>;

    static constexpr int kSymbolGap = 4;

    LinkButton(const QString& text, const QUrl& url, TextStyle style = TextStyle::body, QWidget* parent = nullptr);
    LinkButton(const QString& symbol, const QString& text, Colour colour, TextStyle style, QWidget* parent = nullptr);

    // Another symbol, words and colour, as a button that shows what it just did. The content it had is
    // kept for a cross-fade, which its owner moves with setCrossFade().
    void setContent(const QString& symbol, const QString& text, Colour colour);
    // 0 shows the content before the last setContent() only, 1 (at rest) the new one only; in between the
    // old fades out as the new fades in.
    void setCrossFade(double progress);
    double crossFade() const { return m_crossFade; }
    QUrl url() const { return m_url; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    struct Content {
        QString symbol;
        QString text;
        Colour colour;
    };

    LinkButton(TextStyle style, QWidget* parent);
    void paintContent(QPainter& painter, const Content& content, double opacity);
    // The side of the symbol a link's trailing arrow is drawn as; 0 for words without one.
    int trailingMarkSide(const QString& text) const;

    QUrl m_url;
    QString m_symbol;
    Colour m_colour;
    Content m_previous;
    double m_crossFade = 1.0;
};
