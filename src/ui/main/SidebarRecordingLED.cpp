#include "ui/main/SidebarRecordingLED.h"

#include "ui/common/Appearance.h"
#include "ui/common/QVColors.h"
#include "ui/common/TextLabel.h"
#include "ui/common/TextStyle.h"
#include "ui/main/PulsingDot.h"
#include "ui/main/SidebarMarks.h"
#include "ui/main/SidebarMiniWaveform.h"
#include "ui/main/TranscribingPulse.h"

#include <QHBoxLayout>
#include <QPainter>

namespace {

constexpr int kLedSpacing = 5;
// As large as the sidebar's smallest captions, and growing with the desktop font like them.
constexpr int kWordPixels = 11;
constexpr int kRestingDiameter = 8;
constexpr qreal kRestingOpacity = 0.2;
// The word of a transcription is a little quieter than its hue, and the word at rest quieter still (a
// state that is off), each as far as it still reads at 4.5:1 on the sidebar: the faint grey the design asks
// for at rest (1.5:1) could not be read at all. The word of a recording is the one that must not be missed:
// its red at full strength (faded, the dark appearance's red turned a dusty pink that read as switched off).
constexpr qreal kWordOpacity = 0.7;
constexpr qreal kFaintWordOpacity = 0.25;

// The grey dot of a recorder at rest: quiet, yet a light one can find.
class RestingDot : public QWidget {
public:
    explicit RestingDot(QWidget* parent) : QWidget(parent) {
        const int side = TextStyles::scaled(kRestingDiameter);
        setFixedSize(side, side);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing, true);
        const QColor grey = QVColors::faded(QVColors::tone(QVColors::Tone::secondary, palette()), kRestingOpacity);
        painter.setPen(Qt::NoPen);
        painter.setBrush(SidebarMarks::colour(grey, palette()));
        painter.drawEllipse(QRectF(rect()));
    }
};

}  // namespace

SidebarRecordingLED::SidebarRecordingLED(RecordingState recordingState, Recorder& recorder, bool isLoadingModel,
                                         Clock& clock, QWidget* parent)
    : QWidget(parent),
      m_recordingState(recordingState),
      m_isLoadingModel(isLoadingModel),
      m_word(new TextLabel(statusWord(recordingState, isLoadingModel), TextStyle::caption, QVColors::Tone::primary,
                           this)) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(TextStyles::scaled(kLedSpacing));
    switch (indicator(recordingState)) {
    case Indicator::transcribingPulse:
        layout->addWidget(new TranscribingPulse(this), 0, Qt::AlignVCenter);
        break;
    case Indicator::levelMeterAndPulsingDot:
        layout->addWidget(new SidebarMiniWaveform(recorder, clock, this), 0, Qt::AlignVCenter);
        layout->addWidget(new PulsingDot(this), 0, Qt::AlignVCenter);
        break;
    case Indicator::restingDot:
        layout->addWidget(new RestingDot(this), 0, Qt::AlignVCenter);
        break;
    }
    // "REC" is a code, set like one; the states said in words read as the sidebar's other labels do.
    const bool code = m_word->text() == QStringLiteral("REC");
    m_word->setSystemFont(kWordPixels, code ? QFont::Bold : QFont::DemiBold,
                          code ? FontDesign::monospaced : FontDesign::standard);
    m_word->setColour(colour(wordColour(recordingState, isLoadingModel), palette()));
    m_word->setVisible(!m_word->text().isEmpty());
    layout->addWidget(m_word, 0, Qt::AlignVCenter);
    if (indicator(recordingState) == Indicator::restingDot && !isLoadingModel) {
        setAccessibleName(QStringLiteral("Not recording"));
    }
}

SidebarRecordingLED::Indicator SidebarRecordingLED::indicator(RecordingState recordingState) {
    switch (recordingState) {
    case RecordingState::transcribing:
        return Indicator::transcribingPulse;
    case RecordingState::recording:
        return Indicator::levelMeterAndPulsingDot;
    case RecordingState::idle:
    case RecordingState::busy:
        break;
    }
    return Indicator::restingDot;
}

QString SidebarRecordingLED::statusWord(RecordingState recordingState, bool isLoadingModel) {
    // The tray popup's words for the same states, without the ellipsis: a status, not a sentence. At rest
    // the grey dot is named, quietly: alone it was a mark nobody could read, and "REC" beside it read as a
    // recording under way. Not "Ready": the light cannot know whether a model and a microphone are there.
    // The passing moment of a recorder being put away keeps the dot alone.
    if (isLoadingModel) {
        return QStringLiteral("Loading model");
    }
    switch (recordingState) {
    case RecordingState::recording:
        return QStringLiteral("REC");
    case RecordingState::transcribing:
        return QStringLiteral("Transcribing");
    case RecordingState::idle:
        return QStringLiteral("Not recording");
    case RecordingState::busy:
        break;
    }
    return {};
}

SidebarRecordingLED::WordColour SidebarRecordingLED::wordColour(RecordingState recordingState, bool isLoadingModel) {
    if (isLoadingModel || recordingState == RecordingState::transcribing) {
        return WordColour::purple;
    }
    return recordingState == RecordingState::recording ? WordColour::red : WordColour::secondaryFaint;
}

QColor SidebarRecordingLED::colour(WordColour colour, const QPalette& palette) {
    const QList<QColor> surfaces = SidebarMarks::surfaces(palette);
    switch (colour) {
    case WordColour::purple:
        return QVColors::legible(QVColors::withAlpha(QVColors::hue(QVColors::Hue::purple, palette), kWordOpacity),
                                 surfaces);
    case WordColour::red:
        // The dark appearance's text red is a pale pink, tuned for reading anywhere; the vivid red still
        // reads on the sidebar and keeps the urgency.
        return QVColors::legible(Appearance::isDark(palette) ? QVColors::vivid(QVColors::Hue::red, palette)
                                                             : QVColors::hue(QVColors::Hue::red, palette),
                                 surfaces);
    case WordColour::secondaryFaint:
        break;
    }
    return QVColors::legible(QVColors::faded(QVColors::tone(QVColors::Tone::secondary, palette), kFaintWordOpacity),
                             surfaces);
}
