#include "IndicatorShots.h"

#include "ShotEnvironment.h"
#include "indicators/AppToastView.h"
#include "indicators/CorrectionToastView.h"
#include "indicators/MenuBarIconState.h"
#include "indicators/MiniRecorderView.h"
#include "indicators/NotchRecorderView.h"
#include "ui/main/AppIcon.h"

#include <QPainter>
#include <QWidget>

namespace IndicatorShots {

namespace {

// A backdrop that keeps its one panel centred.
class Stage : public QWidget {
public:
    explicit Stage(QWidget* panel, const QSize& panelSize) : m_panel(panel), m_panelSize(panelSize) {
        panel->setParent(this);
        setAutoFillBackground(true);
        setBackgroundRole(QPalette::Window);
    }

protected:
    void resizeEvent(QResizeEvent*) override {
        m_panel->setGeometry(
            QRect(QPoint((width() - m_panelSize.width()) / 2, (height() - m_panelSize.height()) / 2), m_panelSize));
    }

private:
    QWidget* m_panel;
    QSize m_panelSize;
};

// The dictation as the panels see it midway: a voice at a good level, transcription 4 s along.
constexpr AudioMeter kSpeech{0.55, 0.7};
constexpr int kTranscribingSeconds = 4;

}  // namespace

QWidget* floatingRecorder(ShotEnvironment& env, RecordingState state, bool isLoadingModel) {
    auto* view = new MiniRecorderView(env.clock());
    view->setContentVisible(true);
    view->setActiveAppIcon(AppIcon::icon());
    view->setLoadingModel(isLoadingModel);
    view->setTranscribeStartDate(env.clock().wallNow().addSecs(-kTranscribingSeconds));
    view->setRecordingState(state);
    view->setAudioMeter(kSpeech);
    return new Stage(view, MiniRecorderView::kSize);
}

QWidget* notchStrip(ShotEnvironment& env, RecordingState state, bool hovering) {
    auto* view = new NotchRecorderView(200, 24, env.clock());
    view->setContentVisible(true);
    view->setModelDisplayName(QStringLiteral("Whisper Large"));
    view->setTranscribeStartDate(env.clock().wallNow().addSecs(-kTranscribingSeconds));
    view->setRecordingState(RecordingState::idle);
    view->setRecordingState(state);
    view->setAudioMeter(kSpeech);
    view->setHovering(hovering);
    view->settle();
    return new Stage(view, QSize(360, view->contentHeight()));
}

QWidget* toast(NotificationType type, const QString& message) {
    return new Stage(new AppToastView(message, type), AppToastView::kSize);
}

QWidget* correctionQuestion(const QString& message) {
    return new Stage(new CorrectionToastView(message), CorrectionToastView::kSize);
}

QWidget* trayImage() {
    class Strip : public QWidget {
    protected:
        void paintEvent(QPaintEvent*) override {
            QPainter painter(this);
            painter.fillRect(rect(), palette().window());
            const MenuBarIconState::Frame frames[] = {{0, 0, 0, false, true},
                                                      {0.5, 0, 0.4, false, true},
                                                      {1, 0.2, 0.6, false, true},
                                                      {1, 0.2, 0.6, true, true}};
            const double dpr = devicePixelRatioF();
            for (int row = 0; row < 2; ++row) {
                const bool dark = row == 0;
                const QRectF panel(0, 20 + row * 40, width(), 28);
                painter.fillRect(panel, dark ? QColor(0x24, 0x24, 0x28) : QColor(0xec, 0xec, 0xee));
                int x = 20;
                for (MenuBarIconState::Frame frame : frames) {
                    frame.dark = dark;
                    painter.drawImage(QPointF(x, panel.top() + 5), MenuBarIconState::draw(frame, dpr));
                    x += 46 + 24;
                }
            }
        }
    };
    return new Strip;
}

}  // namespace IndicatorShots
