#pragma once

#include <QString>
#include <QWidget>

class UpdateMonitor;

// The version capsule: "v0.1.0 (1)" in secondary text, orange once an update is known, with a tooltip
// that says what a click does. Clicking asks the updater for a check; where it only shows the version
// (the main window's toolbar) the caller turns clicks off.
class VersionBadge : public QWidget {
    Q_OBJECT

public:
    explicit VersionBadge(UpdateMonitor& monitor, QWidget* parent = nullptr);

    // "v" + version + " (" + build + ")"; "?" stands in for a part that is unknown.
    static QString versionText(const QString& version, const QString& build);
    QString versionText() const;
    QString helpText() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    UpdateMonitor& m_monitor;
    bool m_hovering = false;
};
