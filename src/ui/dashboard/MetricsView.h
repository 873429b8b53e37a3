#pragma once

#include "platform/desktop/PermissionChecks.h"
#include "ui/common/CoalescedCall.h"
#include "ui/common/Confirmation.h"
#include "ui/dashboard/stats/CumulativeStats.h"
#include "ui/onboarding/ConfettiView.h"

#include <QDate>
#include <QFuture>
#include <QList>
#include <QPointer>
#include <QTimeZone>
#include <QWidget>

#include <functional>
#include <optional>

class ActivityChartCard;
class Clock;
class DashboardCard;
class InputLevelCard;
class KeystrokesCard;
class LastTranscriptionCard;
class ModelContext;
class NotificationCenter;
class QScrollArea;
class SetupBanner;
class StatCard;
class StoryCard;
class TextLabel;
class TranscriptionState;
class UserDefaults;
struct ViewEnvironment;

// The Dashboard page, made anew at each visit: banners for what setup still lacks (a speech model, a
// permission), the story of what dictating saved, a grid of six cards (total transcriptions, speaking
// speed, session length, keystrokes saved with the statistics reset, the live input meter and the
// seven-day chart) and the newest transcription. Figures come from the lifetime counters and are read
// afresh whenever the store saves history or the counters change (coalesced into one refresh), and at
// the first painting after midnight; nothing ticks at rest. A figure that changes while the page is on
// screen counts to its new value, when the desktop wants animations. Reaching a transcription-count
// milestone throws confetti over the page.
class MetricsView : public QWidget {
    Q_OBJECT

public:
    // What the desktop does not give the app yet.
    struct MissingPermissions {
        bool microphone = false;
        bool accessibility = false;
    };

    struct Services {
        TranscriptionState& transcriptionState;
        ModelContext& context;
        UserDefaults& defaults;
        Clock& clock;
        NotificationCenter& notifications;
        std::optional<QTimeZone> zone;  // the system's when absent
        // What is missing, read when the page appears and whenever the app becomes active; answered later,
        // so that a slow sound server or accessibility bus never holds up the window.
        std::function<QFuture<MissingPermissions>()> missingPermissions;
        // Asks before the statistics are reset; true to go on.
        std::function<bool(QWidget* parent, const Confirmation& confirmation)> confirm;
        // Whether the desktop wants animations: figures count to new values, the story's figures grow in,
        // the newest entry unfolds. Off, everything takes its new state at once.
        bool animates = false;

        static Services standard(const ViewEnvironment& environment);
    };

    // Where the page may send the user; each may be left empty.
    struct Navigation {
        std::function<void()> onNavigateToAudio;
        std::function<void()> onNavigateToPermissions;
        std::function<void()> onNavigateToHistory;
    };

    static constexpr int kGridCardHeight = 130;
    static constexpr int kSpacing = 16;
    static constexpr double kConfettiSeconds = 3.0;
    // The reset first hides the figures and shows "over 0 days"; the counters are cleared after this...
    static constexpr double kResetDelaySeconds = 0.7;
    // ...and the story's figures come back this much later.
    static constexpr double kRevealAfterResetSeconds = 0.3;
    // The story's figures grow into place this long after the story appears.
    static constexpr double kRevealDelaySeconds = 0.3;

    MetricsView(const ViewEnvironment& environment, Navigation navigation, QWidget* parent = nullptr);
    MetricsView(Services services, Navigation navigation, QWidget* parent = nullptr);
    ~MetricsView() override;

    // No model file on disk and no current model, or a current one that is not the system speech engine.
    bool hasNoModel() const;
    PermissionChecks::Level permissionStatus() const;
    bool isResetting() const { return m_isResetting; }
    bool achievementVisible() const;
    qint64 lastCelebratedMilestone() const;
    // The hover key of the grid card under the pointer, if any.
    std::optional<QString> hoveredCard() const;

    // Asks, then resets the statistics with their animation.
    void confirmReset();
    // The statistics reset: the figures hide, the counters are cleared 0.7 s later (also when the page
    // is gone by then) and the figures come back.
    void performAnimatedReset();

    // What the page shows, for tests and pictures.
    SetupBanner* modelBanner() const { return m_modelBanner; }
    SetupBanner* permissionBanner() const { return m_permissionBanner; }
    StoryCard* storyCard() const { return m_story; }
    // Says since when the figures count, while the chart beside them holds older dictations (the
    // statistics were reset and the history was not); empty while it is not shown.
    QString scopeNote() const;
    const QList<StatCard*>& statCards() const { return m_statCards; }
    KeystrokesCard* keystrokesCard() const { return m_keystrokes; }
    InputLevelCard* inputLevelCard() const { return m_inputLevel; }
    ActivityChartCard* chartCard() const { return m_chart; }
    LastTranscriptionCard* lastTranscriptionCard() const { return m_lastTranscription; }
    // Null while no celebration shows.
    ConfettiView* confetti() const { return m_confetti; }
    QScrollArea* scrollArea() const { return m_scroll; }

    // Reads everything shown again at once (a coalesced refresh follows every change by itself).
    void refresh();

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* buildContent();
    void refreshBanners();
    void refreshPermissionStatus();
    void revealStoryLater();
    // The page's part of the reset, once the counters are cleared.
    void finishReset();
    void checkMilestone();
    // Every card of the grid as tall as the tallest needs at its width (at least the design's height).
    void equaliseCardHeights();
    void celebrate();
    QDate today() const;

    Services m_services;
    Navigation m_navigation;
    CumulativeStats m_stats;
    MissingPermissions m_missing;
    // The reading under way, if any: a second is not asked while it is.
    QPointer<QObject> m_permissionReading;
    bool m_isResetting = false;
    CoalescedCall m_refresh;
    CoalescedCall m_equalise;
    QList<DashboardCard*> m_gridCards;
    bool m_revealScheduled = false;
    QDate m_dataDay;

    QScrollArea* m_scroll = nullptr;
    SetupBanner* m_modelBanner = nullptr;
    SetupBanner* m_permissionBanner = nullptr;
    QWidget* m_scope = nullptr;
    TextLabel* m_scopeText = nullptr;
    StoryCard* m_story = nullptr;
    QList<StatCard*> m_statCards;
    KeystrokesCard* m_keystrokes = nullptr;
    InputLevelCard* m_inputLevel = nullptr;
    ActivityChartCard* m_chart = nullptr;
    LastTranscriptionCard* m_lastTranscription = nullptr;
    QPointer<ConfettiView> m_confetti;
};
