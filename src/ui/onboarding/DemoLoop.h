#pragma once

#include "platform/base/Clock.h"

#include <QHash>
#include <QImage>
#include <QString>
#include <QStringList>
#include <QWidget>

// The welcome page's silent demo, drawn rather than played: a key is pressed and held, the floating
// recorder (drawn by its own code, as a dictation shows it) moves its bars while it is down, and once it is let go the
// words appear in a text field, over about six seconds, again and again. It runs on the Clock only while it is shown
// and the desktop allows animations; otherwise it shows the finished scene, still.
class DemoLoop : public QWidget {
    Q_OBJECT

public:
    static constexpr double kLoopSeconds = 6.0;
    static constexpr double kPressAt = 0.8;
    static constexpr double kReleaseAt = 3.4;
    static constexpr double kWordsDoneAt = 5.0;
    // The bars move while the key is held: half a display's refresh is smooth enough for them. Otherwise
    // only the caret and the words change, a few times a second.
    static constexpr int kHeldFramesPerStep = 2;
    static constexpr int kStillFramesPerStep = 4;
    static inline const QString kSpokenText = QStringLiteral("Remind me to pick up groceries tomorrow.");

    DemoLoop(Clock& clock, bool animate, QWidget* parent = nullptr);

    // Where the key is drawn, and the font of its word: both grow with the application font.
    QRectF keyBox() const;
    static QFont keyFont();
    // The recording key as the key step names it ("Right Control"): its side in small letters over its
    // word, as the key step's keycap shows it; a name that is no single key (a shortcut, a key the
    // desktop chooses, none) is drawn as a keyboard, which cannot be read as another key.
    void setKeyName(const QString& name);
    // The words drawn on the key, side first; empty while it shows the keyboard.
    QStringList keyWords() const;

    // Seconds into the loop, as drawn now.
    double loopTime() const { return m_time; }
    void setLoopTime(double seconds);
    bool isRunning() const;
    bool keyHeld() const;
    // The part of the sentence shown in the field now.
    QString shownText() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    // Where the key, the pill and the field are drawn, each with room for its shadow and edge.
    struct Scene {
        QRectF key;
        QRectF pill;
        QRectF field;
    };
    Scene scene() const;
    bool caretShown() const;
    // The voice's level now, in steps of the pill's pictures.
    int pillLevel() const;
    // The floating recorder at a level (-1: at rest), drawn once for each.
    QImage pillPicture(int level);
    void step();
    void join();

    Clock& m_clock;
    QString m_keyName;
    bool m_animate;
    double m_time;
    Clock::Instant m_started{};
    QHash<int, QImage> m_pills;
    double m_pillScale = 0;
};
