#include "IndicatorShots.h"

#include "ShotEnvironment.h"
#include "controller/TranscriptionState.h"
#include "insertion/CursorPaster.h"
#include "indicators/AppToastView.h"
#include "indicators/CorrectionToastView.h"
#include "indicators/MiniRecorderView.h"
#include "indicators/NotchRecorderView.h"
#include "indicators/TrayGlyph.h"
#include "ui/common/TextStyle.h"
#include "ui/main/AppIcon.h"

#include <QPainter>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <utility>
#include <vector>

namespace IndicatorShots {

namespace {

// A backdrop with panels one above the other, each centred, `gap` apart (16 unless told).
class Stage : public QWidget {
public:
    explicit Stage(int gap = 16) : m_gap(gap) {
        setAutoFillBackground(true);
        setBackgroundRole(QPalette::Window);
    }

    void add(QWidget* panel, const QSize& size) {
        panel->setParent(this);
        m_panels.push_back({panel, size});
        // Never narrower or shorter than its panels: they grow with a larger desktop font.
        int widest = 0;
        int total = 0;
        for (const auto& [shown, place] : m_panels) {
            widest = std::max(widest, place.width());
            total += place.height() + m_gap;
        }
        setMinimumSize(widest + 2 * kMargin, total - m_gap + 2 * kMargin);
    }

protected:
    void resizeEvent(QResizeEvent*) override {
        int total = 0;
        for (const auto& [panel, size] : m_panels) {
            total += size.height() + m_gap;
        }
        int y = (height() - total + m_gap) / 2;
        for (const auto& [panel, size] : m_panels) {
            panel->setGeometry(QRect(QPoint((width() - size.width()) / 2, y), size));
            y += size.height() + m_gap;
        }
    }

private:
    static constexpr int kMargin = 16;
    int m_gap;
    std::vector<std::pair<QWidget*, QSize>> m_panels;
};

// The dictation as the panels see it midway: a voice at a good level, recording or transcription 4 s along.
constexpr AudioMeter kSpeech{0.55, 0.7};
constexpr int kTranscribingSeconds = 4;
constexpr int kRecordingSeconds = 4;

// The picture's clock, set back while a recording starts so that its timer shows the seconds the voice
// beside it has been speaking, not a recording begun this instant. Owned by the picture that uses it.
class RewindableClock final : public QObject, public Clock {
public:
    RewindableClock(Clock& base, QObject* owner) : QObject(owner), m_base(base) {}
    void setBack(int seconds) { m_back = seconds; }

    Instant monotonicNow() const override { return m_base.monotonicNow(); }
    QDateTime wallNow() const override { return m_base.wallNow().addSecs(-m_back); }
    ScheduledCall schedule(Duration delay, QObject* context, std::function<void()> fn) override {
        return m_base.schedule(delay, context, std::move(fn));
    }

private:
    Clock& m_base;
    int m_back = 0;
};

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
    auto& clock = *new RewindableClock(env.clock(), stage);
    for (const State& shown : {State{RecordingState::recording, false}, State{RecordingState::recording, true},
                               State{RecordingState::transcribing, false}}) {
        auto* view = new NotchRecorderView(200, 24, clock);
        view->setContentVisible(true);
        view->setModelDisplayName(QStringLiteral("Whisper Large"));
        view->setTranscribeStartDate(env.clock().wallNow().addSecs(-kTranscribingSeconds));
        view->setRecordingState(RecordingState::idle);
        clock.setBack(kRecordingSeconds);
        view->setRecordingState(shown.state);
        clock.setBack(0);
        view->setRecordingState(shown.state);  // reads its timer again, now
        view->setAudioMeter(kSpeech);
        view->setHovering(shown.hovering);
        view->settle();
        stage->add(view, QSize(360, view->contentHeight()));
    }
    clock.setParent(nullptr);  // after the views among the stage's children, so it outlives them
    clock.setParent(stage);
    return stage;
}

QWidget* toastStack(const std::vector<std::pair<NotificationType, QString>>& toasts) {
    // Each toast's window as tall as its panel and the shadow's margins, the windows touching, so that the
    // panels stand evenly apart whatever their lines: a one-line panel's place is taller than the panel.
    auto* stage = new Stage(0);
    for (const auto& [type, message] : toasts) {
        auto* view = new AppToastView(message, type);
        const QSize size(view->sizeHint().width(), static_cast<int>(std::ceil(view->backgroundRect().height())) +
                                                       2 * AppToastView::kShadowMargin);
        view->resize(size);
        stage->add(view, size);
    }
    return stage;
}

QWidget* toasts() {
    // Texts the app shows, so that the demo speaks as it does; the microphone is one the Sound & Mic demo
    // lists, and the failed start names its cause as the app does.
    return toastStack({
        {NotificationType::info, QStringLiteral("Switched to: Built-in Audio Analog Stereo")},
        {NotificationType::success, QStringLiteral("Downloaded Whisper Base")},
        {NotificationType::warning,
         QStringLiteral("Mic input level is 12% — quiet speech may be missed. Raise it in Settings › Sound & Mic.")},
        {NotificationType::error,
         TranscriptionState::startFailureText(Recorder::RecorderError::couldNotStartRecording, QString())},
    });
}

QWidget* longestToasts() {
    // A Recordings folder under a long home folder's name: the path is the cause, and it has no spaces.
    const QString folder = QStringLiteral("/home/alexandra.konstantinopoulou-papadimitriou/.local/share/com.quelvox.app/"
                                          "Recordings");
    return toastStack({
        {NotificationType::error,
         TranscriptionState::startFailureText(Recorder::RecorderError::recordingsFolderUnusable, folder)},
        {NotificationType::error,
         TranscriptionState::startFailureText(Recorder::RecorderError::audioServiceStopped, QString())},
        {NotificationType::warning, QString::fromLatin1(TranscriptionState::kEntryNotSavedText)},
        {NotificationType::warning, CursorPaster::kOwnWindowNote},
        {NotificationType::warning, CursorPaster::kCopiedNote},
    });
}

QWidget* correctionQuestion() {
    auto* stage = new Stage;
    for (const char* message : {"Learn: teh → the?", "Learn: kubernetes → Kubernetes, teh → the?",
                                "Learn: kubernetees → Kubernetes, postgress → PostgreSQL, elasticsearh → "
                                "Elasticsearch?"}) {
        auto* view = new CorrectionToastView(QString::fromUtf8(message));
        stage->add(view, view->size());
    }
    return stage;
}

QWidget* trayImage() {
    // The four panels a tray may sit on, one row each; in every row each state at the three slot sizes.
    class Panels : public QWidget {
    protected:
        void paintEvent(QPaintEvent*) override {
            struct Look {
                const char* name;
                TrayFrame frame;
            };
            const Look looks[] = {
                {"Rest (dark)", {0, 0, 0, false, true}},     {"Rest (light)", {0, 0, 0, false, false}},
                {"Halfway", {0.5, 0.2, 0.4, false, true}},   {"Recording", {1, 0.2, 0.6, false, true}},
                {"Transcribing", {1, 0.2, 0.6, true, true}},
            };
            const QColor panels[] = {QColor(0xf6, 0xf5, 0xf4), QColor(0xdc, 0xda, 0xd5), QColor(0x00, 0x00, 0x00),
                                     QColor(0x2e, 0x34, 0x36)};
            constexpr int kHeader = 28;
            constexpr int kRow = 44;
            constexpr int kSlotGap = 6;
            constexpr int kGroup = 22 + 24 + 32 + 2 * kSlotGap + 22;
            QPainter painter(this);
            painter.fillRect(rect(), palette().window());
            painter.setPen(palette().color(QPalette::WindowText));
            painter.setFont(TextStyles::font(TextStyle::caption));  // growing with the desktop's font
            // As wide as the panels' names need, with room before the panel.
            const int labelColumn =
                std::max(76, painter.fontMetrics().horizontalAdvance(QStringLiteral("#dcdad5")) + 16);
            for (std::size_t i = 0; i < std::size(looks); ++i) {
                const int left = labelColumn + static_cast<int>(i) * kGroup;
                painter.drawText(QRect(left, 0, kGroup - 22, kHeader), Qt::AlignCenter,
                                 QString::fromLatin1(looks[i].name));
            }
            const double ratio = devicePixelRatioF();
            for (std::size_t row = 0; row < std::size(panels); ++row) {
                const int top = kHeader + static_cast<int>(row) * kRow;
                painter.setPen(palette().color(QPalette::WindowText));
                painter.drawText(QRect(8, top, labelColumn - 8, kRow), Qt::AlignVCenter | Qt::AlignLeft,
                                 panels[row].name());
                painter.fillRect(QRect(labelColumn - 6, top, width() - labelColumn, kRow), panels[row]);
                for (std::size_t i = 0; i < std::size(looks); ++i) {
                    int x = labelColumn + static_cast<int>(i) * kGroup;
                    for (const int side : {22, 24, 32}) {
                        // At the screen's density, as a tray of that density asks for it.
                        QImage image = TrayGlyph::draw(looks[i].frame, static_cast<int>(std::lround(side * ratio)));
                        image.setDevicePixelRatio(ratio);
                        painter.drawImage(QPoint(x, top + (kRow - side) / 2), image);
                        x += side + kSlotGap;
                    }
                }
            }
        }
    };
    return new Panels;
}

}  // namespace IndicatorShots
