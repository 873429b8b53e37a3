#pragma once

#include <QAbstractButton>

class QLabel;
class SymbolView;
class TextLabel;
class UpdateMonitor;

// The green strip under the sidebar's destinations while an update waits to be installed at quit:
// "Version 1.2 (12) ready — relaunch to install" and "Relaunch". A click anywhere on it installs the update
// and relaunches.
// Hidden, taking no space, while nothing is staged.
class UpdateBanner : public QAbstractButton {
    Q_OBJECT

public:
    explicit UpdateBanner(UpdateMonitor& monitor, QWidget* parent = nullptr);

    QString versionText() const;
    static QString versionText(const QString& version);
    // The version's colour and its symbol's: green, deep enough to read on the strip.
    QColor inkColour() const;
    static constexpr qreal kStripOpacity = 0.08;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void refresh();
    void applyColours();

    UpdateMonitor& m_monitor;
    SymbolView* m_symbol;
    TextLabel* m_version;
    TextLabel* m_relaunch;
};
