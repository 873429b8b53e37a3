#pragma once

#include <QObject>
#include <QString>

#include <functional>

class AnimatedValue;
class Clock;
class QWidget;

// A figure shown as text that counts to each new value rather than changing at once: it moves on the
// shared frame ticker for a moment while the widget it is shown in can be seen and the desktop wants
// animations, and the text follows it, formatted as the figure is. The first value, a figure nobody sees
// and a desktop without animations take the new value at once; hiding the widget ends a count where it
// would have ended.
class CountingFigure : public QObject {
    Q_OBJECT

public:
    // The text of a value on its way; it gets every value in between, to round as the figure rounds.
    using Format = std::function<QString(double)>;

    static constexpr double kSeconds = 0.5;

    CountingFigure(Clock& clock, bool animates, QWidget* shownIn, Format format, double seconds = kSeconds);
    ~CountingFigure() override;

    void setValue(double value);
    // Where the figure is going.
    double value() const { return m_target; }
    // What is shown now.
    QString text() const { return m_text; }
    bool isCounting() const;
    // Shows the value it is going to now.
    void finish();
    // Forgets the value: the next one shows at once, as the first did (a figure shown anew).
    void clear();

Q_SIGNALS:
    void textChanged(const QString& text);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void show(double value);

    AnimatedValue* m_shown;
    QWidget* m_widget;
    Format m_format;
    double m_seconds;
    bool m_animates;
    bool m_hasValue = false;
    double m_target = 0;
    QString m_text;
};
