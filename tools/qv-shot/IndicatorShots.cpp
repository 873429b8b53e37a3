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

#include <utility>
#include <vector>

namespace IndicatorShots {

namespace {

// A backdrop with panels one above the other, each centred, 16 apart.
class Stage : public QWidget {
public:
    void add(QWidget* panel, const QSize& size) {
        panel->setParent(this);
        m_panels.push_back({panel, size});
    }

    Stage() {
        setAutoFillBackground(true);
        setBackgroundRole(QPalette::Window);
    }

protected:
    void resizeEvent(QResizeEvent*) override {
        int total = 0;
        for (const auto& [panel, size] : m_panels) {
            total += size.height() + kGap;
        }
        int y = (height() - total + kGap) / 2;
        for (const auto& [panel, size] : m_panels) {
            panel->setGeometry(QRect(QPoint((width() - size.width()) / 2, y), size));
            y += size.height() + kGap;
        }
    }

private:
    static constexpr int kGap = 16;
    std::vector<std::pair<QWidget*, QSize>> m_panels;
};

// The dictation as the panels see it midway: a voice at a good level, transcription 4 s along.
constexpr AudioMeter kSpeech{0.55, 0.7};
constexpr int kTranscribingSeconds = 4;

}  // namespace

QWidget* floatingRecorder(ShotEnvironment& env) {
    struct State {
        RecordingState state;
        bool isLoadingModel;
    };
    auto* stage = new Stage;
    for (const State& shown : {State{RecordingState::recording, false}, State{RecordingState::transcribing, true},
                               State{RecordingState::transcribing, false}, State{RecordingState::idle, false}}) {
        auto* view = new MiniRecorderView(env.clock());
        view->setContentVisible(true);
        view->setActiveAppIcon(AppIcon::icon());
        view->setLoadingModel(shown.isLoadingModel);
        view->setTranscribeStartDate(env.clock().wallNow().addSecs(-kTranscribingSeconds));
        view->setRecordingState(shown.state);
        view->setAudioMeter(kSpeech);
        stage->add(view, MiniRecorderView::kSize);
    }
    return stage;
}

QWidget* notchStrip(ShotEnvironment& env) {
    struct State {
        RecordingState state;
        bool hovering;
    };
    auto* stage = new Stage;
    for (const State& shown : {State{RecordingState::recording, false}, State{RecordingState::recording, true},
                               State{RecordingState::transcribing, false}}) {
        auto* view = new NotchRecorderView(200, 24, env.clock());
        view->setContentVisible(true);
        view->setModelDisplayName(QStringLiteral("Whisper Large"));
        view->setTranscribeStartDate(env.clock().wallNow().addSecs(-kTranscribingSeconds));
        view->setRecordingState(RecordingState::idle);
        view->setRecordingState(shown.state);
        view->setAudioMeter(kSpeech);
        view->setHovering(shown.hovering);
        view->settle();
        stage->add(view, QSize(360, view->contentHeight()));
    }
    return stage;
}

QWidget* toasts() {
    struct Toast {
        NotificationType type;
        const char* message;
    };
    auto* stage = new Stage;
    for (const Toast& toast : {Toast{NotificationType::info, "Switched to the system speech engine"},
                               Toast{NotificationType::success, "Model ready"},
                               Toast{NotificationType::warning,
                                     "Microphone level is very low. Check the input volume in the sound settings "
                                     "or move closer to the microphone."},
                               Toast{NotificationType::error, "Recording failed to start"}}) {
        stage->add(new AppToastView(QString::fromUtf8(toast.message), toast.type), AppToastView::kSize);
    }
    return stage;
}

QWidget* correctionQuestion() {
    auto* stage = new Stage;
    stage->add(new CorrectionToastView(QStringLiteral("Learn 2 corrections?")), CorrectionToastView::kSize);
    stage->add(new CorrectionToastView(QStringLiteral("Learn “kubernetes” → “Kubernetes”, “teh” → “the”?")),
               CorrectionToastView::kSize);
    return stage;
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
