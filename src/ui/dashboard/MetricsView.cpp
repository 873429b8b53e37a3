#include "ui/dashboard/MetricsView.h"

#include "audio/AudioDeviceManager.h"
#include "audio/Recorder.h"
#include "controller/TranscriptionState.h"
#include "core/AppNotifications.h"
#include "core/Transcription.h"
#include "platform/base/Clock.h"
#include "platform/base/Logging.h"
#include "platform/base/NotificationCenter.h"
#include "platform/base/UserDefaults.h"
#include "platform/store/ModelContext.h"
#include "recognition/TranscriptionModel.h"
#include "ui/common/DesktopMotion.h"
#include "ui/common/QVColors.h"
#include "ui/common/SymbolView.h"
#include "ui/common/TextLabel.h"
#include "ui/common/TextStyle.h"
#include "ui/common/ViewEnvironment.h"
#include "ui/dashboard/ActivityChartCard.h"
#include "ui/dashboard/DashboardCard.h"
#include "ui/dashboard/InputLevelCard.h"
#include "ui/dashboard/KeystrokesCard.h"
#include "ui/dashboard/LastTranscriptionCard.h"
#include "ui/dashboard/SetupBanner.h"
#include "ui/dashboard/StatCard.h"
#include "ui/dashboard/StoryCard.h"
#include "ui/dashboard/VUMeterView.h"
#include "ui/dashboard/stats/CalendarDay.h"
#include "ui/dashboard/stats/DailyActivity.h"
#include "ui/dashboard/stats/DashboardFormat.h"
#include "ui/dashboard/stats/DashboardMetrics.h"
#include "ui/dashboard/stats/Milestones.h"

#include <QFutureWatcher>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

QUELVOX_LOGGING_CATEGORY(lcMetricsView, "MetricsView")

namespace {

// The banners' plates: deep shades, so that their white text reads at 4.5:1 in either appearance; the
// orange deep enough for that on the lighter top of its own gradient too, under the softer explanation.
const QColor kBannerOrange(0xa0, 0x4a, 0x00);
const QColor kBannerRed(0xc0, 0x27, 0x1c);

// The permission banner's words for what is missing: one missing, the banner names that one, so that its
// title counts what it lists.
QString permissionTitle(PermissionChecks::Level level) {
    return level == PermissionChecks::Level::none ? QStringLiteral("Permissions Required")
                                                  : QStringLiteral("Permission Missing");
}

// One missing, the banner says what that one stops: without the microphone nothing is heard, without
// accessibility the words cannot be typed into other apps (they are still transcribed).
QString permissionSubtitle(const MetricsView::MissingPermissions& missing) {
    if (missing.microphone && !missing.accessibility) {
        return QStringLiteral("Transcription won’t work without microphone access. Click to fix.");
    }
    if (missing.accessibility && !missing.microphone) {
        return QStringLiteral("Quelvox can’t type into other apps without accessibility access. Click to fix.");
    }
    return QStringLiteral("Transcription won't work without microphone and accessibility access. Click to fix.");
}

}  // namespace

MetricsView::Services MetricsView::Services::standard(const ViewEnvironment& environment) {
    return Services{
        .transcriptionState = environment.transcriptionState,
        .context = environment.modelContext,
        .defaults = environment.defaults,
        .clock = environment.clock,
        .notifications = NotificationCenter::defaultCenter(),
        .zone = std::nullopt,
        .missingPermissions =
            [&recorder = environment.transcriptionState.recorder(), asks = environment.onboardingProbes != nullptr] {
                // Where no desktop is asked (pictures, tests of other parts) everything is taken as
                // granted, as the setup guide takes it there.
                if (!asks) {
                    return QtFuture::makeReadyFuture(MissingPermissions{});
                }
                // Told wherever the later of the two answers arrives; nobody waits for the other.
                QList<QFuture<PermissionChecks::Check>> answers{
                    PermissionChecks::microphoneLater(recorder.deviceManager().hal()),
                    PermissionChecks::accessibilityLater(PermissionChecks::sessionDesktop())};
                return QtFuture::whenAll(answers.begin(), answers.end())
                    .then(QtFuture::Launch::Sync, [](const QList<QFuture<PermissionChecks::Check>>& done) {
                        return MissingPermissions{.microphone = !done.value(0).result().isGranted(),
                                                  .accessibility = !done.value(1).result().isGranted()};
                    });
            },
        .confirm = Confirmation::ask,
        .animates = DesktopMotion::wanted(environment),
    };
}

MetricsView::MetricsView(const ViewEnvironment& environment, Navigation navigation, QWidget* parent)
    : MetricsView(Services::standard(environment), std::move(navigation), parent) {}

MetricsView::MetricsView(Services services, Navigation navigation, QWidget* parent)
    : QWidget(parent),
      m_services(std::move(services)),
      m_navigation(std::move(navigation)),
      m_stats(m_services.defaults, m_services.clock, m_services.zone),
      m_refresh(this, [this] { refresh(); }),
      m_equalise(this, [this] { equaliseCardHeights(); }) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_scroll = new QScrollArea(this);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setWidget(buildContent());
    m_scroll->viewport()->installEventFilter(this);
    layout->addWidget(m_scroll);

    TranscriptionState& state = m_services.transcriptionState;
    connect(&state, &TranscriptionState::availableModelsChanged, this, &MetricsView::refreshBanners);
    connect(&state, &TranscriptionState::currentTranscriptionModelChanged, this, &MetricsView::refreshBanners);
    connect(&state, &TranscriptionState::recordingStateChanged, this,
            [this] { m_inputLevel->setRecordingState(m_services.transcriptionState.recordingState()); });
    connect(&m_services.context, &ModelContext::didSave, this, [this](const ModelChanges& changes) {
        if (changes.touches(Transcription::schema().name())) {
            m_refresh.request();
        }
    });
    connect(&m_services.defaults, &UserDefaults::valueChanged, this, [this](const QString& key) {
        if (key.startsWith(QLatin1String("CumulativeStats."))) {
            m_refresh.request();
        }
    });
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState application) {
        if (application == Qt::ApplicationActive) {
            refreshPermissionStatus();
            m_refresh.request();  // the day may have turned while the app was in the background
        }
    });
    m_services.notifications.addObserver(AppNotifications::transcriptionCreated, this,
                                         [this](const Notification&) { checkMilestone(); });
    refresh();
}

MetricsView::~MetricsView() {
    m_services.notifications.removeObservers(this);
}

QWidget* MetricsView::buildContent() {
    auto* content = new QWidget;
    content->setAutoFillBackground(false);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(kSpacing, kSpacing, kSpacing, 12);
    column->setSpacing(kSpacing);

    m_modelBanner = new SetupBanner(QStringLiteral("arrow.down.circle.fill"), QStringLiteral("No AI Model Downloaded"),
                                    QStringLiteral("Download a transcription model to start using Quelvox."),
                                    kBannerOrange, kBannerOrange, content);
    connect(m_modelBanner, &QAbstractButton::clicked, this, [this] {
        m_services.notifications.post(AppNotifications::navigateToDestination, QStringLiteral("models"));
        m_services.notifications.post(AppNotifications::downloadDefaultModel);
    });
    m_permissionBanner = new SetupBanner(QStringLiteral("exclamationmark.triangle.fill"),
                                         permissionTitle(PermissionChecks::Level::none),
                                         permissionSubtitle({.microphone = true, .accessibility = true}),
                                         kBannerOrange, kBannerRed, content);
    connect(m_permissionBanner, &QAbstractButton::clicked, this, [this] {
        if (m_navigation.onNavigateToPermissions) {
            m_navigation.onNavigateToPermissions();
        }
    });
    column->addWidget(m_modelBanner);
    column->addWidget(m_permissionBanner);

    m_scope = new QWidget(content);
    auto* scopeRow = new QHBoxLayout(m_scope);
    scopeRow->setContentsMargins(0, 0, 0, 0);
    scopeRow->setSpacing(6);
    auto* scopeSymbol =
        new SymbolView(QStringLiteral("info.circle"), TextStyle::callout, m_scope);
    scopeSymbol->setTone(QVColors::Tone::secondary);
    m_scopeText = new TextLabel(QString(), TextStyle::callout, QVColors::Tone::secondary, m_scope);
    m_scopeText->setWordWrap(true);
    scopeRow->addWidget(scopeSymbol, 0, Qt::AlignTop);
    scopeRow->addWidget(m_scopeText, 1);
    m_scope->hide();
    column->addWidget(m_scope);

    m_story = new StoryCard(m_services.clock, m_services.animates, content);
    column->addWidget(m_story);

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(kSpacing);
    grid->setVerticalSpacing(kSpacing);
    Clock& clock = m_services.clock;
    const bool animates = m_services.animates;
    m_statCards << new StatCard(QStringLiteral("doc.text.fill"), QStringLiteral("Total Transcriptions"), QVColors::accentForeground,
                                DashboardFormat::roundedNumber, clock, animates, content)
                << new StatCard(
                       QStringLiteral("gauge.with.dots.needle.67percent"), QStringLiteral("Avg Speaking WPM"), QVColors::accentForeground,
                       [](double wpm) { return QString::number(std::lround(wpm)); }, clock, animates, content)
                << new StatCard(QStringLiteral("chart.bar.fill"), QStringLiteral("Avg Session Duration"), QVColors::accentForeground,
                                DashboardFormat::duration, clock, animates, content);
    for (int i = 0; i < m_statCards.size(); ++i) {
        grid->addWidget(m_statCards[i], 0, i);
    }
    m_keystrokes = new KeystrokesCard(clock, animates, content);
    connect(m_keystrokes, &KeystrokesCard::resetRequested, this, &MetricsView::confirmReset);
    m_inputLevel = new InputLevelCard(m_services.transcriptionState.recorder(),
                                      m_services.transcriptionState.recordingState(), m_services.clock, content);
    connect(m_inputLevel, &InputLevelCard::clicked, this, [this] {
        if (m_navigation.onNavigateToAudio) {
            m_navigation.onNavigateToAudio();
        }
    });
    m_chart = new ActivityChartCard(content);
    grid->addWidget(m_keystrokes, 1, 0);
    grid->addWidget(m_inputLevel, 1, 1);
    grid->addWidget(m_chart, 1, 2);
    for (int i = 0; i < 3; ++i) {
        grid->setColumnStretch(i, 1);
        grid->setColumnMinimumWidth(i, 10);
    }
    m_gridCards << m_statCards[0] << m_statCards[1] << m_statCards[2] << m_keystrokes << m_inputLevel << m_chart;
    for (DashboardCard* card : m_gridCards) {
        card->installEventFilter(this);
    }
    column->addLayout(grid);

    m_lastTranscription = new LastTranscriptionCard(
        {m_services.context, m_services.clock, m_services.notifications, m_services.zone, m_services.animates}, [] {},
        [this] {
            if (m_navigation.onNavigateToHistory) {
                m_navigation.onNavigateToHistory();
            }
        },
        content);
    column->addWidget(m_lastTranscription);
    column->addStretch(1);
    return content;
}

QDate MetricsView::today() const {
    return CalendarDay::of(m_services.clock.wallNow(), m_stats.zone());
}

void MetricsView::refresh() {
    const DashboardMetrics metrics = DashboardMetrics::calculate(m_stats);
    m_statCards[0]->setValue(static_cast<double>(metrics.totalTranscriptions));
    // Averages of nothing are not zero: until a dictation is counted they show a dash.
    if (metrics.totalTranscriptions < 1) {
        m_statCards[1]->clearValue();
        m_statCards[2]->clearValue();
    } else {
        m_statCards[1]->setValue(static_cast<double>(metrics.averageWPM));
        m_statCards[2]->setValue(metrics.averageSessionDuration);
    }
    m_keystrokes->setFigures(metrics.keystrokesSaved, m_stats.daysTracked(), m_isResetting,
                             metrics.totalTranscriptions > 0 || metrics.keystrokesSaved > 0);
    const QDate day = today();
    const QTimeZone zone = m_stats.zone();
    // Only a reset leaves a tracking start with nothing counted: a first dictation counts one.
    const std::optional<QDateTime> start = m_stats.trackingStart();
    std::optional<StoryCard::Reset> reset;
    if (start && metrics.totalTranscriptions < 1) {
        reset = StoryCard::Reset{CalendarDay::of(*start, zone), day};
    }
    m_story->setMetrics(metrics, reset);
    revealStoryLater();

    m_dataDay = day;
    auto entries = DailyActivity::completeEntriesSince(m_services.context, DailyActivity::windowStart(day, zone));
    // Measured against the reset itself, not the tracking start: the first dictation counted stamps the
    // start only after its entry is saved, so its own entry is older than the start it set.
    const std::optional<QDateTime> resetAt = m_stats.lastReset();
    bool olderInChart = false;
    if (entries) {
        m_chart->setData(DailyActivity::dailyTimeData(*entries, day, zone));
        olderInChart =
            start && resetAt && std::any_of(entries->begin(), entries->end(), [&](const DailyActivity::Entry& entry) {
                return entry.timestamp < *resetAt;
            });
    } else {
        m_chart->showReadFailure();
    }
    // The story says so itself while nothing is counted since the reset.
    const bool scoped = olderInChart && !reset;
    if (scoped) {
        m_scopeText->setText(
            QStringLiteral(
                "Statistics count from %1, after a reset. The chart shows the last seven days of your history.")
                .arg(DashboardFormat::day(CalendarDay::of(*start, zone))));
    }
    m_scope->setVisible(scoped);
    refreshBanners();
}

PermissionChecks::Level MetricsView::permissionStatus() const {
    return PermissionChecks::level(!m_missing.microphone, !m_missing.accessibility);
}

void MetricsView::refreshBanners() {
    const bool noModel = hasNoModel();
    const PermissionChecks::Level level = permissionStatus();
    const bool permissionMissing = level != PermissionChecks::Level::allGranted;
    m_modelBanner->setVisible(noModel);
    m_permissionBanner->setVisible(permissionMissing);
    m_story->setSetupUnfinished(noModel || permissionMissing);
    m_permissionBanner->setTitle(permissionTitle(level));
    m_permissionBanner->setSubtitle(permissionSubtitle(m_missing));
}

void MetricsView::refreshPermissionStatus() {
    if (!m_services.missingPermissions || m_permissionReading != nullptr) {
        return;
    }
    auto* watcher = new QFutureWatcher<MissingPermissions>(this);
    m_permissionReading = watcher;
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher] {
        m_permissionReading = nullptr;
        watcher->deleteLater();
        if (watcher->future().resultCount() > 0) {
            m_missing = watcher->result();
            refreshBanners();
        }
    });
    watcher->setFuture(m_services.missingPermissions());
}

bool MetricsView::hasNoModel() const {
    const TranscriptionState& state = m_services.transcriptionState;
    if (!state.availableModels().isEmpty()) {
        return false;
    }
    const auto& current = state.currentTranscriptionModel();
    return !current || current->provider() != ModelProvider::nativeApple;
}

bool MetricsView::achievementVisible() const {
    return m_story->isAchievementVisible();
}

qint64 MetricsView::lastCelebratedMilestone() const {
    return m_services.defaults.integer(CumulativeStats::Keys::lastCelebratedMilestone);
}

QString MetricsView::scopeNote() const {
    return m_scope->isHidden() ? QString() : m_scopeText->text();
}

std::optional<QString> MetricsView::hoveredCard() const {
    for (const DashboardCard* card : findChildren<DashboardCard*>()) {
        if (card->isHovered()) {
            return card->hoverKey();
        }
    }
    return std::nullopt;
}

void MetricsView::revealStoryLater() {
    if (!isVisible() || !m_story->showsNarrative() || m_story->isAchievementVisible() || m_revealScheduled ||
        m_isResetting) {
        return;
    }
    if (!m_services.animates) {
        m_story->setAchievementVisible(true, StoryCard::Reveal::immediately);
        return;
    }
    m_revealScheduled = true;
    m_services.clock.schedule(Clock::seconds(kRevealDelaySeconds), this, [this] {
        m_revealScheduled = false;
        if (!m_isResetting) {
            m_story->setAchievementVisible(true, StoryCard::Reveal::spring);
        }
    });
}

void MetricsView::confirmReset() {
    const Confirmation question{QStringLiteral("Reset Statistics?"),
                                QStringLiteral("All your stats will be cleared and start fresh from today."),
                                QStringLiteral("Reset")};
    if (m_services.confirm && m_services.confirm(this, question)) {
        performAnimatedReset();
    }
}

void MetricsView::performAnimatedReset() {
    m_isResetting = true;
    m_story->setAchievementVisible(false, StoryCard::Reveal::fade);
    refresh();
    qCInfo(lcMetricsView) << "resetting the statistics";
    // The counters go whether or not the page is still there; the page, if it is, shows the result.
    m_services.clock.schedule(Clock::seconds(kResetDelaySeconds), nullptr,
                              [stats = m_stats, page = QPointer<MetricsView>(this)]() mutable {
                                  stats.reset();
                                  if (MetricsView* shown = page.data()) {
                                      shown->finishReset();
                                  }
                              });
}

void MetricsView::finishReset() {
    m_isResetting = false;
    refresh();
    m_services.clock.schedule(Clock::seconds(kRevealAfterResetSeconds), this,
                              [this] { m_story->setAchievementVisible(true, StoryCard::Reveal::spring); });
}

void MetricsView::equaliseCardHeights() {
    int tallest = DashboardCard::kHeight;
    for (DashboardCard* card : m_gridCards) {
        QLayout* layout = card->layout();
        const int needed =
            layout->hasHeightForWidth() ? layout->totalHeightForWidth(card->width()) : layout->totalSizeHint().height();
        tallest = std::max(tallest, needed);
    }
    for (DashboardCard* card : m_gridCards) {
        card->setMinimumHeight(tallest);
    }
}

void MetricsView::checkMilestone() {
    const qint64 count = m_stats.totalTranscriptions();
    const std::optional<qint64> milestone = Milestones::toCelebrate(count, lastCelebratedMilestone());
    if (!milestone) {
        return;
    }
    m_services.defaults.setInteger(CumulativeStats::Keys::lastCelebratedMilestone, *milestone);
    qCInfo(lcMetricsView) << "celebrating" << *milestone << "transcriptions";
    celebrate();
}

void MetricsView::celebrate() {
    delete m_confetti;
    auto* confetti = new ConfettiView(m_services.clock, this);
    m_confetti = confetti;
    confetti->setGeometry(rect());
    confetti->show();
    confetti->raise();
    m_services.clock.schedule(Clock::seconds(kConfettiSeconds), confetti, [confetti] { confetti->deleteLater(); });
}

void MetricsView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    refreshPermissionStatus();
    revealStoryLater();
}

void MetricsView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (m_confetti) {
        m_confetti->setGeometry(rect());
    }
}

bool MetricsView::eventFilter(QObject* watched, QEvent* event) {
    // A card's width or words changed: what the row needs may have too.
    if ((event->type() == QEvent::Resize || event->type() == QEvent::LayoutRequest) &&
        m_gridCards.contains(qobject_cast<DashboardCard*>(watched))) {
        m_equalise.request();
    }
    // The first painting after midnight moves the chart's week and the days tracked on.
    if (watched == m_scroll->viewport() && event->type() == QEvent::Paint && m_dataDay.isValid() &&
        today() != m_dataDay) {
        m_refresh.request();
    }
    return QWidget::eventFilter(watched, event);
}
