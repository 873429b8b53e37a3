#pragma once

#include "core/NotificationType.h"

#include <QColor>
#include <QImage>
#include <QStringList>
#include <QWidget>

// The toast's content: the kind's symbol in its colour and up to two lines of white text on a dark
// rounded panel, centred vertically in the 420 × 48 window.
class AppToastView : public QWidget {
    Q_OBJECT

public:
    static constexpr QSize kSize{420, 48};
    static constexpr double kPaddingX = 14;
    static constexpr double kPaddingY = 9;
    static constexpr double kSpacing = 9;
    static constexpr double kCornerRadius = 12;
    static constexpr int kSymbolPixels = 14;
    static constexpr int kMessagePixels = 12;
    static constexpr int kMaxLines = 2;

    AppToastView(const QString& message, NotificationType type, QWidget* parent = nullptr);

    struct Look {
        QString symbol;
        QColor color;
    };
    static Look look(NotificationType type);

    // The message as drawn: wrapped at word boundaries, at most two lines, the second cut with an
    // ellipsis when more remains.
    QStringList lines() const { return m_lines; }
    // The rounded panel behind the row.
    QRectF backgroundRect() const;
    QRectF symbolRect() const;

    static QStringList wrap(const QString& text, const QFont& font, double width, int maxLines);
    static QImage renderPreview(const QString& message, NotificationType type, double scale);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    double textWidth() const;
    double symbolSide() const;

    QString m_message;
    NotificationType m_type;
    QStringList m_lines;
};
