#pragma once

#include <QAbstractButton>
#include <QColor>

// A setup banner at the top of the dashboard (no speech model yet, a permission missing): a white
// symbol, title and explanation with a chevron on a coloured plate; a click goes where it can be fixed.
class SetupBanner : public QAbstractButton {
    Q_OBJECT

public:
    static constexpr int kPadding = 16;
    static constexpr int kSpacing = 12;
    static constexpr double kCornerRadius = 12;

    // The plate runs from `leading` to `trailing` (the same colour twice: the colour's own gradient,
    // lighter at the top as far as white text still reads). Both are deep enough for white text.
    SetupBanner(const QString& symbol, const QString& title, const QString& subtitle, const QColor& leading,
                const QColor& trailing, QWidget* parent = nullptr);

    QString title() const { return m_title; }
    void setTitle(const QString& title);
    QString subtitle() const { return m_subtitle; }
    void setSubtitle(const QString& subtitle);
    QColor leadingColour() const { return m_leading; }
    // Where the title and the explanation under it are drawn.
    QRect titleRect() const;
    QRect subtitleRect() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int textWidth(int width) const;
    int subtitleHeight(int textWidth) const;

    QString m_symbol;
    QString m_title;
    QString m_subtitle;
    QColor m_leading;
    QColor m_trailing;
};
