/*
 * Plays one recording and keeps its waveform, button and times in step with the player. Showing
 * the widget starts a load on the thread pool; the result comes back to the main thread in adopt,
 * which installs the player and the waveform. From then on togglePlayback starts and stops a
 * self-renewing poll that copies the player's position into m_currentTime, while seek writes that
 * position from the canvas. Methods that change this state end in refresh, which pushes it to the
 * child widgets. Hiding or destroying the widget goes through release, which also disowns a load
 * still under way.
 */
#include "ui/history/AudioPlayerView.h"

#include "ui/common/Appearance.h"
#include "ui/common/QVColors.h"
#include "ui/common/Symbol.h"
#include "ui/common/TextLabel.h"
#include "ui/common/TextStyle.h"
#include "ui/history/AudioWaveformCanvas.h"
#include "ui/history/TranscriptionMetrics.h"

#include <QCoreApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QThreadPool>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr int kInset = 12;
constexpr int kControlsTop = 8;
constexpr int kButtonSize = 28;
// The small print's size: ten-pixel figures lose their shapes on a Linux desktop, and these grow with the
// application font like every other text.
constexpr TextStyle kTimeStyle = TextStyle::caption;
constexpr qreal kCornerRadius = 8;

}  // namespace

// An empty `loader` tests false and is replaced by the one that decodes into kBarCount bars.
// Nothing is read here: loading waits for the first show event, so a widget that is never shown
// costs no file access.
AudioPlayerView::AudioPlayerView(const QString& audioPath, Clock& clock, Loader loader, QWidget* parent)
    : QWidget(parent),
      m_audioPath(audioPath),
      m_clock(clock),
      m_loader(loader ? std::move(loader)
                      : [](const QString& path,
                           const std::function<bool()>&
                               stillWanted) { return LoadedRecording::load(path, kBarCount, stillWanted); }),
      m_canvas(new AudioWaveformCanvas(this)),
      m_playButton(new QToolButton(this)),
      m_elapsed(new TextLabel(QString(), TextStyle::caption, QVColors::Tone::secondary, this)),
      m_total(new TextLabel(QString(), TextStyle::caption, QVColors::Tone::secondary, this)),
      m_controls(new QWidget(this)),
      m_unreadableNote(new TextLabel(QStringLiteral("This recording can’t be played: its file could not be read."),
                                     TextStyle::callout, QVColors::Tone::secondary, this)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(kInset, kInset, kInset, kInset);
    column->setSpacing(kControlsTop);
    column->addWidget(m_canvas);
    // The note shares the column with the canvas and the controls. A layout gives hidden widgets
    // no room, so adopt can swap one for the others without moving anything itself.
    m_unreadableNote->setWordWrap(true);
    m_unreadableNote->hide();
    column->addWidget(m_unreadableNote);

    auto* controls = new QHBoxLayout(m_controls);
    controls->setContentsMargins(0, 0, 0, 0);
    controls->setSpacing(12);
    m_playButton->setAutoRaise(true);
    m_playButton->setIconSize(QSize(TextStyles::scaled(kButtonSize), TextStyles::scaled(kButtonSize)));
    m_playButton->setCursor(Qt::PointingHandCursor);
    m_playButton->setStyleSheet(QStringLiteral("QToolButton { border: none; padding: 0; }"));
    connect(m_playButton, &QToolButton::clicked, this, &AudioPlayerView::togglePlayback);
    controls->addWidget(m_playButton);
    // Monospaced figures keep the labels from changing width as the seconds run.
    for (QLabel* label : {m_elapsed, m_total}) {
        label->setFont(TextStyles::font(kTimeStyle, QFont::Medium, FontDesign::monospaced));
    }
    controls->addWidget(m_elapsed);
    controls->addStretch(1);
    controls->addWidget(m_total);
    column->addWidget(m_controls);

    m_canvas->onSeek = [this](double fraction) { seek(fraction); };
    m_canvas->onSeekEnd = [this] { endSeek(); };
    // Gives the button its icon and the labels their zero times before a recording is there.
    refresh();
}

// Once ~QWidget runs, this class's hideEvent can no longer be reached, so the sound and the poll
// are ended here. The child widgets still exist at this point, which the refresh at the end of
// release depends on.
AudioPlayerView::~AudioPlayerView() {
    release();
}

double AudioPlayerView::progress() const {
    return m_duration > 0 ? m_currentTime / m_duration : 0.0;
}

bool AudioPlayerView::isPolling() const {
    return m_poll.isPending();
}

void AudioPlayerView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // A token means a load is running or has finished, so a further show event does not start a
    // second one. release clears it, and the next show reads the file again.
    if (!m_loadGeneration) {
        load();
    }
}

void AudioPlayerView::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    release();
}

void AudioPlayerView::load() {
    // The widget holds the only strong reference; the worker and the queued call hold weak ones.
    // Dropping or replacing the token therefore expires it for that load alone: after a quick hide
    // and show, the old load is void while the new one goes on.
    m_loadGeneration = std::make_shared<int>(0);
    std::weak_ptr<int> generation = m_loadGeneration;
    QPointer<AudioPlayerView> self(this);
    QThreadPool::globalInstance()->start([self, generation, loader = m_loader, path = m_audioPath] {
        // Held by a shared_ptr so that the lambda carrying it can be copied, although the player
        // inside can only be moved. The call is posted to the application object because the
        // widget may be destroyed while the worker is still running.
        auto recording =
            std::make_shared<LoadedRecording>(loader(path, [generation] { return !generation.expired(); }));
        // Handed to the main thread, where the widget may be gone or off screen by now.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, generation, recording] {
                // Both tests are needed: `self` is null once the widget is destroyed, and the
                // token has expired if it was hidden since, even if it is on screen again with a
                // newer load.
                if (self == nullptr || generation.expired()) {
                    return;
                }
                self->adopt(std::move(*recording));
            },
            Qt::QueuedConnection);
    });
}

// A recording without a player counts as unreadable: its length becomes 0 and the note replaces
// the canvas and the controls. The signal comes last, so that its receivers find the player, the
// length and the labels already set.
void AudioPlayerView::adopt(LoadedRecording recording) {
    m_player = std::move(recording.player);
    m_duration = m_player != nullptr ? m_player->duration() : 0.0;
    m_canvas->setSamples(std::move(recording.waveform), true);
    m_unreadable = m_player == nullptr;
    m_canvas->setVisible(!m_unreadable);
    m_controls->setVisible(!m_unreadable);
    m_unreadableNote->setVisible(m_unreadable);
    refresh();
    Q_EMIT loaded();
}

// Can be called at any time, with or without a player or a running load. The poll is cancelled
// first and the player stopped before it is destroyed; position and length go back to 0, so the
// refresh shows an idle widget.
void AudioPlayerView::release() {
    stopPolling();
    if (m_player != nullptr) {
        m_player->stop();
        m_player.reset();
    }
    m_loadGeneration.reset();
    m_isPlaying = false;
    m_isDragging = false;
    m_currentTime = 0;
    m_duration = 0;
    refresh();
}

void AudioPlayerView::togglePlayback() {
    if (m_player == nullptr) {
        return;
    }
    if (m_isPlaying) {
        m_player->pause();
        stopPolling();
    } else {
        // Covers a position the user has dragged to the end. In a 10 s recording, play pressed at
        // 9.95 s is past 9.9 s and starts from 0, whereas at 9.5 s it plays the remaining half
        // second.
        if (m_player->currentTime() >= m_player->duration() - kRestartWithinSeconds) {
            m_player->setCurrentTime(0);
            m_currentTime = 0;
        }
        // A sound server that is away makes play fail; the button then simply shows pause until the poll
        // sees the player stopped.
        static_cast<void>(m_player->play());
        startPolling();
    }
    m_isPlaying = !m_isPlaying;
    refresh();
}

// Turns the fraction into seconds: 0.25 of a 120 s recording is 30 s. Before a player is in place
// the length is 0, and so is the result. A plain click sets the drag flag too, so each run of
// seeks needs an endSeek after it, or poll stops following the player.
void AudioPlayerView::seek(double fraction) {
    m_currentTime = fraction * m_duration;
    if (m_player != nullptr) {
        m_player->setCurrentTime(m_currentTime);
    }
    m_isDragging = true;
    refresh();
}

void AudioPlayerView::endSeek() {
    m_isDragging = false;
}

void AudioPlayerView::startPolling() {
    // Cancelling first keeps a single chain of calls, since each poll schedules its own successor.
    stopPolling();
    m_poll = m_clock.schedule(kPollInterval, this, [this] { poll(); });
}

void AudioPlayerView::stopPolling() {
    m_poll.cancel();
    m_poll = {};
}

void AudioPlayerView::poll() {
    // During a drag the position belongs to the pointer, and reading the player would pull the
    // playhead away from it. The next call is still scheduled below, so following resumes after
    // endSeek.
    if (m_player != nullptr && m_isPlaying && !m_isDragging) {
        m_currentTime = m_player->currentTime();
        if (!m_player->isPlaying() && m_currentTime > 0) {
            // Played out: back to the start, ready to play again.
            m_isPlaying = false;
            m_currentTime = 0;
            m_player->setCurrentTime(0);
        }
        refresh();
    }
    // Tested only now because the block above may just have ended playback; then no further call
    // is made.
    if (m_isPlaying) {
        m_poll = m_clock.schedule(kPollInterval, this, [this] { poll(); });
    } else {
        m_poll = {};
    }
}

// Safe to repeat, as it only derives what is shown from the members. The tint comes from the
// current palette, so the icon has to be made anew when either the play state or the palette
// changes.
void AudioPlayerView::refresh() {
    m_canvas->setProgress(progress());
    m_elapsed->setText(TranscriptionMetrics::formatDuration(m_currentTime));
    m_total->setText(TranscriptionMetrics::formatDuration(m_duration));
    const QColor tint =
        m_isPlaying ? QVColors::hue(QVColors::Hue::orange, palette()) : QVColors::accentForeground(palette());
    const QString symbol = m_isPlaying ? QStringLiteral("pause.circle.fill") : QStringLiteral("play.circle.fill");
    m_playButton->setIcon(Symbol::icon(symbol, tint));
    m_playButton->setToolTip(m_isPlaying ? QStringLiteral("Pause") : QStringLiteral("Play"));
    m_playButton->setAccessibleName(m_playButton->toolTip());
    // A QIcon does not tell which symbol it was made from, so the name is kept beside it.
    m_playButton->setProperty("symbolName", symbol);
}

void AudioPlayerView::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath plate;
    // The one-pixel pen is centred on the path, so half a pixel of inset keeps the whole outline
    // inside: on a 300-pixel width it runs from 0.5 to 299.5 and covers 0 to 300.
    plate.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kCornerRadius, kCornerRadius);
    painter.fillPath(plate, palette().color(QPalette::Base));
    painter.setPen(QPen(Appearance::separatorColor(palette()), 1));
    painter.drawPath(plate);
}

void AudioPlayerView::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // The button's icon has its colour baked in and must be rebuilt, unlike the plate, which reads
    // the palette at each paint.
    if (event->type() == QEvent::PaletteChange) {
        refresh();
    }
}
