#pragma once

#include <QAbstractButton>

// A small round button that shows only a symbol on a faint disc (the statistics reset).
class RoundSymbolButton : public QAbstractButton {
    Q_OBJECT

public:
    static constexpr int kSymbolSize = 11;
    static constexpr int kPadding = 6;
    static constexpr double kDiscOpacity = 0.1;

    RoundSymbolButton(const QString& symbol, const QString& toolTip, QWidget* parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QString m_symbol;
    bool m_hovered = false;
};
