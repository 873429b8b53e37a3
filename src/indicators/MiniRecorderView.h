#pragma once

#include "audio/AudioMeter.h"
#include "core/RecordingState.h"
#include "platform/base/Clock.h"

#include <QDateTime>
#include <QIcon>
#include <QImage>
#include <QVariantAnimation>
#include <QWidget>

#include <optional>

class RecorderStatusDisplay;

// The floating recorder's capsule: a dark 148 × 22 pill with, while recording, the icon of the
// application the text goes to and a breathing red dot, then the status display (level bars,
// processing status or resting bars). It has no controls: clicks fall through to the panel, which
// lets the user drag it.
class MiniRecorderView : public QWidget {
    Q_OBJECT

public:
    static constexpr QSize kSize{148, 22};
    static constexpr double kIconSize = 16;
    static constexpr double kDotSize = 4;
    static constexpr double kDotLow = 0.3;
    static constexpr int kDotPulseMs = 800;

    explicit MiniRecorderView(Clock& clock = Clock::system(), QWidget* parent = nullptr);

    void setRecordingState(RecordingState state);
    void setAudioMeter(const AudioMeter& meter);
    void setLoadingModel(bool loading);
    void setTranscribeStartDate(std::optional<QDateTime> date);
    void setActiveAppIcon(const QIcon& icon);
    // The capsule exists only while its manager is visible; turning on plays the spring entry.
    void setContentVisible(bool visible);

    RecorderStatusDisplay* statusDisplay() const { return m_display; }
    double dotOpacity() const { return m_dotOpacity; }
    bool isPulsing() const { return m_pulse.state() == QAbstractAnimation::Running; }
    bool isEntering() const { return m_entry.state() == QAbstractAnimation::Running; }
    // Where the leading icon and dot are drawn now; empty when not shown.
    QRectF iconRect() const;
    QRectF dotRect() const;
    void settle();

    // The capsule's outline in a rectangle: a pill with fully rounded ends.
    static QPainterPath capsule(const QRectF& rect);

    struct Preview {
        RecordingState state = RecordingState::recording;
        AudioMeter meter;
        bool isLoadingModel = false;
        std::optional<QDateTime> transcribeStartDate;
        QIcon appIcon;
    };
    // The capsule as it looks in `preview`, at `scale` device pixels per point, with every animation
    // at rest; timed texts read `clock`.
    static QImage renderPreview(const Preview& preview, double scale, Clock& clock = Clock::system());

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void relayout();
    void startPulse();
    void stopPulse();

    Clock& m_clock;
    RecorderStatusDisplay* m_display;
    RecordingState m_state = RecordingState::idle;
    bool m_hasState = false;
    QIcon m_appIcon;
    bool m_contentVisible = false;
    double m_dotOpacity = 1.0;
    QVariantAnimation m_pulse;
    QVariantAnimation m_entry;
};
