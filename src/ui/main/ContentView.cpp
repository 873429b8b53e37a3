#include "ui/main/ContentView.h"

#include "controller/TranscriptionState.h"
#include "core/AppNotifications.h"
#include "platform/base/Logging.h"
#include "platform/base/NotificationCenter.h"
#include "recognition/PredefinedModels.h"
#include "ui/common/Appearance.h"
#include "ui/common/Divider.h"
#include "ui/common/HairlineSplitter.h"
#include "ui/common/QVColors.h"
#include "ui/common/Symbol.h"
#include "ui/main/CrossFadeStack.h"
#include "ui/main/PageFactory.h"
#include "ui/main/Sidebar.h"
#include "ui/settings/SettingsTabHost.h"
#include "updates/FeedbackService.h"
#include "updates/VersionBadge.h"

#include <QHBoxLayout>
#include <QMenu>
#include <QPointer>
#include <QSplitter>
#include <QToolButton>
#include <QVBoxLayout>

#include <array>
#include <initializer_list>

QUELVOX_LOGGING_CATEGORY(lcContentView, "ContentView")

namespace {

constexpr int kToolbarMargin = 12;
constexpr int kMenuSymbolPixels = 16;
constexpr int kMenuButtonSide = 28;

struct Rule {
    std::initializer_list<const char*> keywords;
    ViewType view;
    std::optional<SettingsTab> tab;
};

// Tested in order; the first rule with a keyword in the text decides.
const std::array<Rule, 10> kRules = {{
    {{"history"}, ViewType::history, std::nullopt},
    {{"model"}, ViewType::models, std::nullopt},
    {{"settings", "setting"}, ViewType::settings, SettingsTab::soundAndMic},
    {{"dictionary"}, ViewType::dictionary, std::nullopt},
    {{"word"}, ViewType::dictionary, std::nullopt},
    {{"audio", "input"}, ViewType::settings, SettingsTab::soundAndMic},
    {{"permission"}, ViewType::settings, SettingsTab::permissions},
    {{"dashboard"}, ViewType::metrics, std::nullopt},
    {{"metric"}, ViewType::metrics, std::nullopt},
    {{"about"}, ViewType::settings, SettingsTab::about},
}};

}  // namespace

ContentView::Navigation ContentView::navigateTo(const QString& destination, Navigation current) {
    const QString text = destination.toLower();
    for (const Rule& rule : kRules) {
        for (const char* keyword : rule.keywords) {
            if (text.contains(QLatin1String(keyword))) {
                Navigation next = current;
                next.selectedView = rule.view;
                if (rule.tab) {
                    next.settingsTab = *rule.tab;
                }
                return next;
            }
        }
    }
    return current;
}

std::optional<LocalModel> ContentView::defaultModelToDownload() {
    const QString name = PredefinedModels::defaultModelName();
    for (const TranscriptionModel& model : PredefinedModels::predefinedModels()) {
        if (const LocalModel* local = model.asLocalModel(); local != nullptr && local->name == name) {
            return *local;
        }
    }
    return std::nullopt;
}

ContentView::ContentView(ViewEnvironment environment, QWidget* parent)
    : QWidget(parent),
      m_environment(environment),
      m_splitter(new HairlineSplitter(Qt::Horizontal, this)),
      m_sidebar(new Sidebar(environment, m_splitter)),
      m_detail(new CrossFadeStack(kPageFadeMilliseconds)),
      m_badge(new VersionBadge),
      m_topStrip(new QWidget) {
    setObjectName(QStringLiteral("content"));
    setMinimumSize(kMinimumWidth, kMinimumHeight);

    // The toolbar shows the version and nothing more: the badge ignores the pointer here.
    m_badge->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* detailColumn = new QWidget(m_splitter);
    auto* toolbar = new QHBoxLayout;
    toolbar->setContentsMargins(kToolbarMargin, 0, kToolbarMargin, 0);
    toolbar->addStretch();
    toolbar->addWidget(m_badge, 0, Qt::AlignVCenter);
    m_topStrip->setParent(detailColumn);
    m_topStrip->setObjectName(QStringLiteral("topStrip"));
    // The rule under the strip continues the rule under the sidebar's header.
    m_topStrip->setFixedHeight(m_sidebar->headerLink()->sizeHint().height());
    m_topStrip->setLayout(toolbar);
    auto* detailLayout = new QVBoxLayout(detailColumn);
    detailLayout->setContentsMargins(0, 0, 0, 0);
    detailLayout->setSpacing(0);
    detailLayout->addWidget(m_topStrip);
    detailLayout->addWidget(new Divider(Qt::Horizontal, detailColumn));
    detailLayout->addWidget(m_detail, 1);
    m_detail->setParent(detailColumn);

    m_splitter->addWidget(m_sidebar);
    m_splitter->addWidget(detailColumn);
    m_splitter->setCollapsible(0, false);
    m_splitter->setCollapsible(1, false);
    m_splitter->setStretchFactor(0, 0);
    m_splitter->setStretchFactor(1, 1);
    m_splitter->setSizes({Sidebar::kIdealWidth, kMinimumWidth - Sidebar::kIdealWidth});
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_splitter);

    connect(m_sidebar, &Sidebar::viewChosen, this, &ContentView::setSelectedView);
    connect(m_sidebar, &Sidebar::feedbackToggled, this, [this] { setShowFeedback(!m_showFeedback); });
    connect(m_sidebar, &Sidebar::feedbackDismissed, this, [this] {
        if (m_showFeedback) {
            m_showFeedback = false;
            Q_EMIT showFeedbackChanged();
        }
    });

    NotificationCenter& center = NotificationCenter::defaultCenter();
    center.addObserver(AppNotifications::navigateToDestination, this, [this](const Notification& notification) {
        if (const auto destination = AppNotifications::destination(notification)) {
            navigateTo(*destination);
        }
    });
    center.addObserver(AppNotifications::showFeedbackPopover, this,
                       [this](const Notification&) { setShowFeedback(true); });
    center.addObserver(AppNotifications::downloadDefaultModel, this,
                       [this](const Notification&) { downloadDefaultModel(); });

    showPage(false);
}

ContentView::~ContentView() {
    NotificationCenter::defaultCenter().removeObservers(this);
}

void ContentView::setWindowMenu(QMenu* menu) {
    m_windowMenu = menu;
    if (menu == nullptr || m_menuButton != nullptr) {
        return;
    }
    m_menuButton = new QToolButton(m_topStrip);
    m_menuButton->setObjectName(QStringLiteral("windowMenuButton"));
    m_menuButton->setAutoRaise(true);
    m_menuButton->setToolTip(QStringLiteral("Main Menu"));
    m_menuButton->setAccessibleName(QStringLiteral("Main Menu"));
    m_menuButton->setFixedSize(kMenuButtonSide, kMenuButtonSide);
    m_menuButton->setIconSize(QSize(kMenuSymbolPixels, kMenuSymbolPixels));
    refreshMenuSymbol();
    m_topStrip->layout()->addWidget(m_menuButton);
    // The menu opens under the button, its right edge at the button's, as a header bar's menu does.
    connect(m_menuButton, &QToolButton::clicked, this, [this] {
        QMenu* shown = m_windowMenu.data();
        if (shown == nullptr) {
            return;
        }
        const QSize size = shown->sizeHint();
        shown->popup(m_menuButton->mapToGlobal(QPoint(m_menuButton->width() - size.width(), m_menuButton->height())));
    });
}

void ContentView::refreshMenuSymbol() {
    if (m_menuButton != nullptr) {
        m_menuButton->setIcon(
            Symbol::icon(QStringLiteral("line.3.horizontal"), QVColors::tone(QVColors::Tone::primary, palette())));
    }
}

void ContentView::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (Appearance::isPaletteChange(event)) {
        refreshMenuSymbol();
    }
}

QWidget* ContentView::currentPage() const {
    return m_detail->currentView();
}

void ContentView::setSelectedView(ViewType view) {
    Navigation next = m_navigation;
    next.selectedView = view;
    apply(next);
}

void ContentView::navigateTo(const QString& destination) {
    const Navigation next = navigateTo(destination, m_navigation);
    if (next == m_navigation) {
        qCInfo(lcContentView) << "destination leads nowhere new:" << destination;
    }
    apply(next);
}

void ContentView::apply(Navigation next) {
    const bool changed = next != m_navigation;
    const bool pageChanges = next.selectedView != m_navigation.selectedView;
    m_navigation = next;
    if (pageChanges) {
        qCInfo(lcContentView).noquote() << "showing the page" << ViewTypes::rawValue(next.selectedView);
        showPage(isVisible());
    } else if (auto* settings = dynamic_cast<SettingsTabHost*>(currentPage());
               settings != nullptr && settings->selectedTab() != next.settingsTab) {
        // The settings page is on screen: the user who asked for a tab sees that tab now, whatever the
        // window remembered.
        settings->showTab(next.settingsTab);
    }
    if (changed) {
        m_sidebar->setSelectedView(next.selectedView);
        Q_EMIT navigationChanged();
    }
}

void ContentView::showPage(bool animated) {
    PageActions actions;
    actions.onNavigateToAudio = [this] { apply({ViewType::settings, SettingsTab::soundAndMic}); };
    actions.onNavigateToPermissions = [this] { apply({ViewType::settings, SettingsTab::permissions}); };
    actions.onNavigateToHistory = [this] { setSelectedView(ViewType::history); };
    // A tab the user picks in the settings page is the window's settings tab from then on: a later
    // request for another tab is then a change, and the page comes back on the tab the user left.
    actions.onSettingsTabPicked = [this](SettingsTab tab) {
        if (m_navigation.selectedView == ViewType::settings && m_navigation.settingsTab != tab) {
            m_navigation.settingsTab = tab;
            Q_EMIT navigationChanged();
        }
    };
    QWidget* page = PageFactory::makePage(m_navigation.selectedView, m_environment, m_navigation.settingsTab, actions);
    m_detail->setView(page, animated);
}

void ContentView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (m_showFeedback && !m_sidebar->isFeedbackShown()) {
        m_sidebar->setFeedbackShown(true);
    }
}

void ContentView::setShowFeedback(bool show) {
    if (show == m_showFeedback || (show && !FeedbackService::isAvailable(m_environment.defaults))) {
        return;
    }
    m_showFeedback = show;
    // The form opens only where it can be seen; a request while the window is hidden is kept for later.
    if (isVisible() || !show) {
        m_sidebar->setFeedbackShown(show);
    }
    Q_EMIT showFeedbackChanged();
}

void ContentView::downloadDefaultModel() {
    TranscriptionState& state = m_environment.transcriptionState;
    if (!state.availableModels().isEmpty()) {
        qCInfo(lcContentView) << "a model is on disk already; no default download";
        return;
    }
    const std::optional<LocalModel> model = defaultModelToDownload();
    if (!model) {
        qCInfo(lcContentView) << "the catalogue has no local model of the default name; no download";
        return;
    }
    qCInfo(lcContentView) << "downloading the default model" << model->name;
    [](QPointer<TranscriptionState> target, LocalModel chosen) -> QCoro::Task<> {
        if (target) {
            co_await target->downloadModel(chosen);
        }
    }(QPointer<TranscriptionState>(&state), *model);
}
