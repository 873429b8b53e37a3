#pragma once

#include <QAbstractButton>
#include <QImage>

// The app's icon and name at the top of the sidebar, a plain link to the product website.
class SidebarHeaderLink : public QAbstractButton {
    Q_OBJECT

public:
    static constexpr int kIconSize = 36;
    static constexpr qreal kIconCornerRadius = 7.92;

    // `icon` may be null: the name then stands alone.
    SidebarHeaderLink(const QImage& icon, const QString& website, QWidget* parent = nullptr);

    QString website() const { return m_website; }
    bool hasIcon() const { return !m_icon.isNull(); }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage m_icon;
    QString m_website;
};
