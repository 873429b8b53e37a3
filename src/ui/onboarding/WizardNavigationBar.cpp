#include "ui/onboarding/WizardNavigationBar.h"

#include "ui/common/QVColors.h"
#include "ui/onboarding/OnboardingColors.h"
#include "ui/onboarding/OnboardingModel.h"
#include "ui/onboarding/WizardCapsuleButton.h"
#include "ui/settings/PlainTextButton.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QShortcut>

namespace {
// Between Back and what stands after it.
constexpr int kAccessorySpacing = 24;
}  // namespace

WizardNavigationBar::WizardNavigationBar(OnboardingModel& model, QWidget* parent) : QWidget(parent), m_model(model) {
    auto* row = m_row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(TextStyles::scaled(kAccessorySpacing));
    m_back = new PlainTextButton(
        QStringLiteral("Back"), TextStyle::body,
        [](const QPalette& palette) { return QVColors::tone(QVColors::Tone::secondary, palette); },
        QStringLiteral("chevron.left"), this);
    m_back->setObjectName(QStringLiteral("back"));
    row->addWidget(m_back);
    row->addStretch(1);
    auto* next = new WizardCapsuleButton(QStringLiteral("Continue"), QStringLiteral("chevron.right"), this);
    next->setObjectName(QStringLiteral("continue"));
    m_continue = next;
    row->addWidget(m_continue);
    auto* getStarted = new WizardCapsuleButton(QStringLiteral("Get Started"), QStringLiteral("arrow.right"), this);
    getStarted->setObjectName(QStringLiteral("getStarted"));
    getStarted->setGradient(true);
    m_getStarted = getStarted;
    row->addWidget(m_getStarted);

    connect(m_back, &QAbstractButton::clicked, &model, &OnboardingModel::goBack);
    connect(m_continue, &QAbstractButton::clicked, &model, &OnboardingModel::goForward);
    connect(m_getStarted, &QAbstractButton::clicked, &model, &OnboardingModel::finish);

    // Escape goes back and Return goes on wherever the focus is in the wizard; each does nothing where
    // its button is absent or disabled. Escape is taken only once it has come up from the focused
    // control unused: an open drop-down keeps it to close itself, and must not go back as well (a
    // window-wide shortcut would see the key first).
    (parent != nullptr ? parent : this)->installEventFilter(this);
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
        auto* confirm = new QShortcut(QKeySequence(key), parent != nullptr ? parent : this);
        confirm->setContext(Qt::WindowShortcut);
        // Return held down goes on once, not a page for every repeat of the key.
        confirm->setAutoRepeat(false);
        connect(confirm, &QShortcut::activated, this, [this] {
            if (m_continue->isVisible() && m_continue->isEnabled()) {
                m_continue->click();
            }
        });
    }
    connect(&model, &OnboardingModel::changed, this, &WizardNavigationBar::refresh);
    // Continue's fill comes from the accent of the appearance shown.
    OnboardingColors::followPalette(this, [this] { refresh(); });
}

void WizardNavigationBar::setAccessory(QWidget* accessory) {
    accessory->setParent(this);
    m_row->insertWidget(m_row->indexOf(m_back) + 1, accessory, 0, Qt::AlignVCenter);
}

bool WizardNavigationBar::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier && m_back->isVisible()) {
            m_back->click();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void WizardNavigationBar::refresh() {
    const int step = m_model.currentStep();
    const bool last = step >= OnboardingModel::kTotalSteps - 1;
    m_back->setVisible(step >= 1);
    m_continue->setVisible(!last);
    m_getStarted->setVisible(last);
    m_continue->setEnabled(m_model.canContinue());
    auto* next = static_cast<WizardCapsuleButton*>(m_continue);
    next->setFill(OnboardingColors::fill(m_model.stepHue(), palette()));
    next->setQuiet(m_model.modelStepLeads());
}
