/*
 * Shows one page at a time in a scroll area: the pane of the selected tab or, while the query is
 * not blank, the search results. Tab changes come through setSelectedTab and typing through the
 * field's textChanged; both lead to showContent, which builds the new page, deletes the old one
 * and records in m_showingResults which kind is up. Choosing a result runs tab, query and scroll
 * target in that order, and the scroll itself waits on the clock until the pane can be laid out.
 * The picker is updated with its signals blocked, so that showing a state is not taken for a
 * click. A full reset runs as a coroutine that may outlive the view.
 */
#include "ui/settings/SettingsView.h"

#include "controller/TranscriptionState.h"
#include "platform/base/Logging.h"
#include "ui/common/AnimatedValue.h"
#include "ui/common/DesktopMotion.h"
#include "ui/common/MotionCurves.h"
#include "ui/common/SearchField.h"
#include "ui/common/SegmentedPicker.h"
#include "ui/common/SymbolView.h"
#include "ui/common/TextLabel.h"
#include "ui/settings/AdvancedTab.h"
#include "ui/settings/AudioInputView.h"
#include "ui/settings/ConfirmationAlert.h"
#include "ui/settings/FactoryReset.h"
#include "ui/settings/PermissionsView.h"
#include "ui/settings/RecordingTab.h"
#include "ui/settings/SettingsSearchResults.h"
#include "updates/AboutView.h"
#include "updates/AppUpdaterController.h"

#include <QEasingCurve>
#include <QGraphicsOpacityEffect>
#include <QLineEdit>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <algorithm>

QUELVOX_LOGGING_CATEGORY(lcSettingsView, "SettingsView")

namespace {

constexpr int kPageInset = 24;
constexpr int kSearchTop = 16;
constexpr int kPickerTop = 16;
constexpr int kPickerBottom = 12;
constexpr int kScrollAnimationMs = 250;

// What a tab shows until its pane is built.
QWidget* comingSoon(SettingsTab tab) {
    auto* pane = new QWidget;
    auto* column = new QVBoxLayout(pane);
    column->setContentsMargins(0, 40, 0, 40);
    column->setSpacing(10);
    auto* symbol = new SymbolView(SettingsTabs::symbolName(tab), 36);
    symbol->setTone(QVColors::Tone::tertiary);
    auto* line = new TextLabel(QStringLiteral("These settings arrive with a later update."), TextStyle::body,
                               QVColors::Tone::secondary);
    column->addWidget(symbol, 0, Qt::AlignHCenter);
    column->addWidget(line, 0, Qt::AlignHCenter);
    return pane;
}

// The order of allCases is the picker's index: titles and symbols are listed in it, and the
// picker's handler turns an index back into a tab with the same list.
QStringList tabTitles() {
    QStringList titles;
    for (const SettingsTab tab : SettingsTabs::allCases()) {
        titles << SettingsTabs::title(tab);
    }
    return titles;
}

QStringList tabSymbols() {
    QStringList symbols;
    for (const SettingsTab tab : SettingsTabs::allCases()) {
        symbols << SettingsTabs::symbolName(tab);
    }
    return symbols;
}

}  // namespace

SettingsView::SettingsView(const ViewEnvironment& environment, SettingsTab tab, QWidget* parent)
    : SettingsView(environment, tab, SettingsServices::standard(environment), parent) {}

SettingsView::SettingsView(const ViewEnvironment& environment, SettingsTab tab, SettingsServices services,
                           QWidget* parent)
    : QWidget(parent),
      m_environment(environment),
      m_services(std::move(services)),
      m_selectedTab(tab),
      m_search(new SearchField(QStringLiteral("Search settings"), this)),
      m_picker(new SegmentedPicker(tabTitles(), 0, this)),
      m_scroll(new QScrollArea(this)),
      m_scrollAnimation(new QVariantAnimation(this)),
      m_tabFade(new AnimatedValue(environment.clock, 1.0, this)),
      m_animates(DesktopMotion::wanted(environment)) {
    setObjectName(QStringLiteral("settingsView"));
    setMinimumWidth(kMinimumWidth);
    m_picker->setObjectName(QStringLiteral("settingsTabs"));
    m_picker->setSymbols(tabSymbols());
    m_picker->setLarge(true);
    // Set before currentIndexChanged is connected further down, so that the opening tab is not
    // handled as a choice.
    m_picker->setCurrentIndex(static_cast<int>(SettingsTabs::allCases().indexOf(tab)));
    m_scroll->setObjectName(QStringLiteral("settingsScroll"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_scroll->viewport()->setAutoFillBackground(false);
    // Resizes of the viewport are how eventFilter learns that the scroll bar came or went.
    m_scroll->viewport()->installEventFilter(this);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* searchRow = new QVBoxLayout;
    searchRow->setContentsMargins(kPageInset, kSearchTop, kPageInset, 0);
    searchRow->addWidget(m_search);
    column->addLayout(searchRow);
    auto* pickerRow = new QVBoxLayout;
    pickerRow->setContentsMargins(kPageInset, kPickerTop, kPageInset, kPickerBottom);
    pickerRow->addWidget(m_picker);
    column->addLayout(pickerRow);
    // The stretch gives the scroll area all the spare height; the search field and the picker stay
    // in place above it.
    column->addWidget(m_scroll, 1);

    m_scrollAnimation->setDuration(kScrollAnimationMs);
    m_scrollAnimation->setEasingCurve(QEasingCurve::InOutQuad);
    connect(m_scrollAnimation, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& value) { m_scroll->verticalScrollBar()->setValue(value.toInt()); });

    // Carries the fade's value to the page's opacity effect. A page shown without a fade has no
    // effect, and there is nothing to do for it.
    connect(m_tabFade, &AnimatedValue::valueChanged, this, [this] {
        QWidget* page = m_scroll->widget();
        auto* fade = page != nullptr ? qobject_cast<QGraphicsOpacityEffect*>(page->graphicsEffect()) : nullptr;
        if (fade == nullptr) {
            return;
        }
        if (m_tabFade->isMoving()) {
            fade->setOpacity(m_tabFade->value());
        } else if (m_tabFade->value() >= 1.0) {
            page->setGraphicsEffect(nullptr);  // in place, the page is drawn directly
        }
    });
    // The index must be a valid position in allCases. The -1 that showContent sets during a search
    // does not arrive here, because the picker's signals are blocked then.
    connect(m_picker, &SegmentedPicker::currentIndexChanged, this, [this](int index) {
        setSelectedTab(SettingsTabs::allCases().at(index));
        // A tab picked while results show is a way out of the search: the tab it names shows.
        if (m_showingResults) {
            // setSelectedTab has left the results up and just noted the tab; emptying the field
            // runs showContent, which now builds that tab.
            setSearchText(QString());
        }
    });
    connect(m_search, &SearchField::textChanged, this, [this] { showContent(false); });
    // With no content yet, this builds the opening tab, or the results if the field already holds
    // a query, without a fade.
    showContent(false);

    // The page opens with its own focus, not a caret in the search field: a field lit up and blinking on
    // arrival reads as a question the page asks. A click on the page takes the focus back; Tab goes on
    // to the search field, the first control.
    setFocusPolicy(Qt::ClickFocus);
    setFocus(Qt::OtherFocusReason);
}

SettingsView::~SettingsView() {
    // Drops a scroll still waiting out its delay, since its callback works on this view.
    m_scrollCall.cancel();
}

double SettingsView::tabFade() const {
    return m_tabFade->value();
}

bool SettingsView::isFadingIn() const {
    return m_tabFade->isMoving();
}

void SettingsView::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // Nothing fades in unseen.
    if (m_tabFade->isMoving()) {
        m_tabFade->set(1.0);
    }
}

// Trims spaces and tabs alone, not line breaks as QString::trimmed would. Two spaces, "mic" and a
// tab make 6 characters: start stops at 2, end at 5, and mid(2, 3) gives "mic". In an all-blank
// query start runs up to end, and the result is empty.
QString SettingsView::trimmedQuery(const QString& query) {
    qsizetype start = 0;
    qsizetype end = query.size();
    const auto blank = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
    while (start < end && blank(query.at(start))) {
        ++start;
    }
    while (end > start && blank(query.at(end - 1))) {
        --end;
    }
    return query.mid(start, end - start);
}

QString SettingsView::searchText() const {
    return m_search->text();
}

void SettingsView::setSearchText(const QString& text) {
    // Goes through the field, so that its textChanged signal updates the page just as typing does.
    m_search->setText(text);
}

SettingsSearchResults* SettingsView::searchResults() const {
    // The cast yields null when the content is a tab's pane, so no separate pointer to the results
    // has to be kept in step.
    return qobject_cast<SettingsSearchResults*>(m_content.data());
}

void SettingsView::showTab(SettingsTab tab) {
    setSelectedTab(tab);
}

// The picker is set even when the tab is unchanged, but not during a search, when it shows no tab
// as open. The signal comes last, so that outside a search a listener finds the new tab's content
// already in place.
void SettingsView::setSelectedTab(SettingsTab tab) {
    if (!m_showingResults) {
        const QSignalBlocker quiet(m_picker);
        m_picker->setCurrentIndex(static_cast<int>(SettingsTabs::allCases().indexOf(tab)));
    }
    if (tab == m_selectedTab) {
        return;
    }
    m_selectedTab = tab;
    // While a query is typed the results stay; the new tab shows once the query is cleared.
    if (!m_showingResults) {
        showContent(true);
    }
    Q_EMIT selectedTabChanged();
}

// The order matters. While results show, the first step just records the tab, and emptying the
// query then builds it once. With no query typed, as when the advanced tab asks for
// troubleshooting, the first step builds the tab and the second finds nothing to change. The
// scroll target comes last, as its section exists only in the new pane.
void SettingsView::select(const SettingsSearchEntry& entry) {
    setSelectedTab(entry.tab);
    setSearchText(QString());
    setScrollTarget(entry.anchor);
}

void SettingsView::setScrollTarget(const std::optional<QString>& target) {
    if (target == m_scrollTarget) {
        return;  // the same section chosen again before its scroll: one scroll is enough
    }
    // An empty target does not cancel a call already scheduled; that call then finds no target and
    // returns. A different target replaces the waiting call, so one scroll runs, to the latest
    // section.
    m_scrollTarget = target;
    if (!target) {
        return;
    }
    m_scrollCall.cancel();
    m_scrollCall = m_environment.clock.schedule(kScrollDelay, this, [this] { scrollToTarget(); });
}

void SettingsView::scrollToTarget() {
    const std::optional<QString> target = m_scrollTarget;
    // Cleared before anything can fail, so that choosing the same section later differs from the
    // stored target and schedules a scroll again.
    m_scrollTarget.reset();
    if (!target) {
        return;
    }
    QWidget* anchor = section(*target);
    if (anchor == nullptr || m_content == nullptr) {
        qCInfo(lcSettingsView) << "no section" << *target << "on this tab";
        return;
    }
    // Settles pending layout work first; the section's position and the bar's range are read right
    // after.
    m_content->layout()->activate();
    // Measured from the top of the page, not of the viewport, so the result does not depend on how
    // far the page is scrolled now.
    const int top = anchor->mapTo(m_scroll->widget(), QPoint(0, 0)).y();
    QScrollBar* bar = m_scroll->verticalScrollBar();
    m_scrollAnimation->stop();
    m_scrollAnimation->setStartValue(bar->value());
    // A section near the end cannot reach the top: at 900 with a bar that ends at 600, the scroll
    // stops at 600.
    m_scrollAnimation->setEndValue(std::clamp(top, bar->minimum(), bar->maximum()));
    m_scrollAnimation->start();
    // Sent as the animation starts; the bar arrives about 250 ms later.
    Q_EMIT scrolledToSection(*target);
}

QWidget* SettingsView::section(const QString& id) const {
    // An empty id names no section, and findChild given a null name would match any child.
    if (m_content == nullptr || id.isEmpty()) {
        return nullptr;
    }
    return m_content->findChild<QWidget*>(id);
}

// Builds the page for the present query and tab. Results are made anew for each change of the
// query, even from "mic" to "mic " with a space. A tab is built when it replaces results, when
// nothing is shown yet, or when `animated` marks a change of tab.
void SettingsView::showContent(bool animated) {
    const QString query = searchText();
    const bool search = !trimmedQuery(query).isEmpty();
    QWidget* next = nullptr;
    if (search) {
        auto* results = new SettingsSearchResults(query);
        connect(results, &SettingsSearchResults::entrySelected, this,
                [this](const SettingsSearchEntry& entry) { select(entry); });
        next = results;
    } else if (m_showingResults || m_content == nullptr || animated) {
        next = buildTab(m_selectedTab);
    } else {
        return;  // the tab is shown already (a change of spaces only)
    }
    m_showingResults = search;
    {
        // The results come from every tab: none of them is shown as the one open.
        const QSignalBlocker quiet(m_picker);
        // The picker shows no choice at -1; leaving the search puts the selected tab back.
        m_picker->setCurrentIndex(search ? -1 : static_cast<int>(SettingsTabs::allCases().indexOf(m_selectedTab)));
    }

    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("settingsContent"));
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(kPageInset, kPageInset, kPageInset, kPageInset);
    column->setSpacing(kPageInset);
    column->addWidget(next);
    // Takes up the spare height below, so that a short pane keeps to the top.
    column->addStretch(1);
    // A scroll under way was aimed at the old page and would go on moving the new one.
    m_scrollAnimation->stop();
    // takeWidget hands the page back to the caller, so it is deleted here, along with the pane or
    // results inside it and any opacity effect.
    delete m_scroll->takeWidget();
    m_scroll->setWidget(page);
    m_content = next;
    // The new page starts with the full right margin, and the viewport need not resize on the
    // swap, so the margin is fitted here as well.
    fitPageBesideScrollBar();

    const bool fades = animated && m_animates && DesktopMotion::isSeen(this);
    if (fades) {
        // The effect has to be on the page before the value moves, because the valueChanged
        // handler looks for it there.
        auto* fade = new QGraphicsOpacityEffect(page);
        fade->setOpacity(0.0);
        page->setGraphicsEffect(fade);
    }
    DesktopMotion::move(*m_tabFade, 1.0, AnimatedValue::Timing{kTabFadeSeconds, MotionCurves::easeInOut()}, fades, this,
                        0.0);
}

bool SettingsView::eventFilter(QObject* watched, QEvent* event) {
    // The viewport narrows as the scroll bar shows and widens as it goes.
    if (watched == m_scroll->viewport() && event->type() == QEvent::Resize) {
        fitPageBesideScrollBar();
    }
    // The resize is just observed; the viewport still gets it.
    return QWidget::eventFilter(watched, event);
}

void SettingsView::fitPageBesideScrollBar() {
    QWidget* page = m_scroll->widget();
    if (page == nullptr || page->layout() == nullptr) {
        return;
    }
    // The bar takes its width from the viewport; the page gives it back from its own margin. The page's
    // width is then the same either way, so the bar cannot come and go with the margin.
    const int barWidth = std::max(0, m_scroll->width() - m_scroll->viewport()->width());
    QMargins margins = page->layout()->contentsMargins();
    // With a bar 14 wide the page is 14 narrower and its margin goes from 24 to 10, which leaves
    // the cards' right edge where it was. A bar wider than the inset brings the margin to 0, not
    // below.
    margins.setRight(std::max(0, kPageInset - barWidth));
    if (margins != page->layout()->contentsMargins()) {
        page->layout()->setContentsMargins(margins);
        page->layout()->activate();  // now, not a frame later with the cards at their old edge
    }
}

// Returns a new pane without a parent; the page's layout in showContent adopts it. The sound and
// permissions tabs need a service function, and where it is not set the switch is left for the
// placeholder at the end.
QWidget* SettingsView::buildTab(SettingsTab tab) {
    switch (tab) {
    case SettingsTab::recording:
        return new RecordingTab(m_environment, m_services.appProfiles);
    case SettingsTab::advanced: {
        // Without an updater function of its own the view uses the shared controller.
        AppUpdaterController& updater = m_services.updater ? m_services.updater() : AppUpdaterController::shared();
        auto* advanced = new AdvancedTab(m_environment, m_services.loginItem, updater, m_services.resetStatistics);
        connect(advanced, &AdvancedTab::resetRequested, this, &SettingsView::confirmFullReset);
        // Queued: the tab that asks goes with the switch, the button still in its click.
        connect(
            advanced, &AdvancedTab::troubleshootingRequested, this,
            [this] { select({QString(), QString(), SettingsTab::permissions, QStringLiteral("troubleshooting")}); },
            Qt::QueuedConnection);
        return advanced;
    }
    case SettingsTab::about:
        return new AboutView;
    case SettingsTab::soundAndMic:
        if (m_services.audio) {
            return new AudioInputView(m_services.audio(), m_environment.defaults, m_environment.clock);
        }
        break;
    case SettingsTab::permissions:
        if (m_services.permissions) {
            return new PermissionsView(m_services.permissions(), m_environment.defaults, m_environment.clock);
        }
        break;
    }
    return comingSoon(tab);
}

void SettingsView::confirmFullReset() {
    // The erase starts from the callback given to the alert, not from this call.
    ConfirmationAlert::open(this, QStringLiteral("Reset App"),
                            QStringLiteral("This will erase all settings, transcription history, downloaded models, "
                                           "and audio files. The app will restart with the onboarding guide. This "
                                           "cannot be undone."),
                            QStringLiteral("Reset Everything"), [this] { performFullReset(); });
}

// The view may be gone once the erase finishes. What is needed from its members is therefore read
// or copied before the co_await, and the code after it uses locals alone, asking `self` whether
// there is still a view to show a notice on.
QCoro::Task<> SettingsView::performFullReset() {
    QPointer<SettingsView> self(this);
    const std::function<void()> quit = m_services.quit;
    auto erase = FactoryReset::perform(FactoryReset::Services{
        .transcriptionState = m_environment.transcriptionState,
        .defaults = m_environment.defaults,
        .relauncher = m_services.relauncher,
        .resetStatistics = m_services.resetStatistics,
        .dataFolder = m_environment.transcriptionState.applicationFolder(),
    });
    const Result<void, AppRelauncher::Error> relaunched = co_await erase;
    if (relaunched) {
        co_return;
    }
    qCWarning(lcSettingsView) << "erased, but no fresh copy started:" << relaunched.error().description;
    const QString message = QStringLiteral("Quelvox was reset but could not restart. Please open it again.");
    if (self) {
        // With the view still there, the quit function goes to the notice; without it there is
        // nowhere to show the message, and the app is asked to quit at once.
        ConfirmationAlert::notice(self, message, quit);
    } else if (quit) {
        quit();
    }
}
