#pragma once

#include "audio/AudioMeter.h"
#include "core/RecordingState.h"
#include "indicators/ClockTicker.h"

#include <QColor>
#include <QDateTime>
#include <QIcon>
#include <QImage>
#include <QVariantAnimation>
#include <QWidget>

#include <optional>

class RecorderStatusDisplay;

// The notch strip's content: a black strip with, while recording, the target application's icon (or a
// breathing red dot) and the recording time on the left wing, and the status display on the right
// wing. Resting the pointer on it grows the strip by 4 and by a line that shows a short form of the
// model's name inside the black strip, under the wings (below the strip it would vanish on a light
// desktop). It answers no clicks.
class NotchRecorderView : public QWidget {
    Q_OBJECT

public:
    static constexpr double kHoverGrowth = 4;
    static constexpr int kHoverMs = 200;
    static constexpr double kLeftWing = 64;
    static constexpr double kLeftPadding = 16;
    static constexpr double kWingSpacing = 5;
    static constexpr double kIconSize = 14;
    static constexpr double kDotSize = 6;
    // Room for "Transcribing 12:05" and its dots at the design size.
    static constexpr double kStatusWidth = 120;
    static constexpr double kRightPadding = 16 + 8;
    static constexpr double kModelLineGap = 2;

    NotchRecorderView(double notchWidth, double menuBarHeight, Clock& clock = Clock::system(),
                      QWidget* parent = nullptr);

    void setRecordingState(RecordingState state);
    void setAudioMeter(const AudioMeter& meter);
    void setLoadingModel(bool loading);
    void setTranscribeStartDate(std::optional<QDateTime> date);
    void setActiveAppIcon(const QIcon& icon);
    void setModelDisplayName(std::optional<QString> displayName);
    void setMetrics(double notchWidth, double menuBarHeight);
    // Shown only while the manager is visible.
    void setContentVisible(bool visible);

    bool isHovering() const { return m_isHovering; }
    void setHovering(bool hovering);
    std::optional<QDateTime> recordingStartDate() const { return m_recordingStartDate; }
    QString elapsedText() const { return m_elapsed; }
    QColor elapsedColor() const;
    double dotOpacity() const { return m_dotOpacity; }
    // The black strip's height: the menu bar's, and while hovered 4 more and the model line.
    double stripHeight() const;
    // The height of the wings' row: the menu bar's, 4 more while hovered.
    double wingsHeight() const;
    // The height the content needs: the strip at full hover while hovered.
    int contentHeight() const;
    RecorderStatusDisplay* statusDisplay() const { return m_display; }
    void settle();

    // The model's short name: the last word of a name of several words, else its first six characters.
    static QString modelAbbreviation(const std::optional<QString>& displayName);
    // The model line as drawn under the hovered strip: the model's whole name where it fits the strip, its
    // short name where it does not ("Large" alone read as a command to enlarge). Empty without a model.
    QString modelLine() const;
    // Whole seconds as "m:ss".
    static QString elapsedText(qint64 seconds);
    // White at 0.8 under a minute, orange from one, red from two.
    static QColor elapsedColor(qint64 seconds);

    struct Preview {
        RecordingState state = RecordingState::recording;
        AudioMeter meter;
        bool isLoadingModel = false;
        std::optional<QDateTime> transcribeStartDate;
        std::optional<QDateTime> recordingStartDate;
        QIcon appIcon;
        QString modelDisplayName;
        bool hovering = false;
        double notchWidth = 200;
        double menuBarHeight = 24;
    };
    static QImage renderPreview(const Preview& preview, double scale, Clock& clock = Clock::system());

Q_SIGNALS:
    void contentHeightChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void relayout();
    void refreshElapsed(const QDateTime& now);
    double modelLineHeight() const;

    Clock& m_clock;
    double m_notchWidth;
    double m_menuBarHeight;
    RecorderStatusDisplay* m_display;
    RecordingState m_state = RecordingState::idle;
    bool m_hasState = false;
    QIcon m_appIcon;
    QString m_modelAbbreviation;
    QString m_modelName;
    bool m_contentVisible = false;
    bool m_isHovering = false;
    double m_hoverProgress = 0;
    std::optional<QDateTime> m_recordingStartDate;
    QString m_elapsed;
    qint64 m_elapsedSeconds = 0;
    double m_dotOpacity = 1.0;
    QVariantAnimation m_hover;
    QVariantAnimation m_pulse;
    ClockTicker m_ticker;
};
