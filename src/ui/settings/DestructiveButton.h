#pragma once

#include <QPushButton>

// The prominent button of a destructive action ("Reset Everything"): white text on a filled red deep
// enough for the text to read in either appearance.
class DestructiveButton : public QPushButton {
    Q_OBJECT

public:
    explicit DestructiveButton(const QString& text, QWidget* parent = nullptr);

    // The fill for the palette's appearance.
    static QColor fill(const QPalette& palette);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};
