#include "ui/onboarding/OnboardingView.h"

#include "platform/base/Logging.h"
#include "platform/base/UserDefaults.h"

#include <QFont>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

QUELVOX_LOGGING_CATEGORY(lcOnboardingView, "OnboardingView")

namespace {
constexpr qreal kTitleScale = 2.2;
constexpr qreal kSubtitleScale = 1.2;
constexpr int kTextWidth = 460;  // long lines are hard to read in a 950-wide window
}  // namespace

OnboardingView::OnboardingView(UserDefaults& defaults, QWidget* parent)
    : QWidget(parent), m_defaults(defaults), m_getStarted(new QPushButton(QStringLiteral("Get Started"), this)) {
    setObjectName(QStringLiteral("onboarding"));

    // A fixed-width column: word-wrapped labels only get their height right when they fill their width.
    auto* column = new QWidget(this);
    column->setFixedWidth(kTextWidth);

    auto* title = new QLabel(QStringLiteral("Welcome to Quelvox"), column);
    QFont titleFont = title->font();
    titleFont.setPointSizeF(titleFont.pointSizeF() * kTitleScale);
    titleFont.setBold(true);
    title->setFont(titleFont);
    title->setAlignment(Qt::AlignCenter);

    auto* subtitle = new QLabel(QStringLiteral("Hold a key, speak, and your words appear wherever you type."), column);
    QFont subtitleFont = subtitle->font();
    subtitleFont.setPointSizeF(subtitleFont.pointSizeF() * kSubtitleScale);
    subtitle->setFont(subtitleFont);
    subtitle->setAlignment(Qt::AlignCenter);
    subtitle->setWordWrap(true);

    auto* body = new QLabel(QStringLiteral("The guided setup is on its way. Until then, Get Started takes you "
                                           "straight to the app."),
                            column);
    body->setAlignment(Qt::AlignCenter);
    body->setWordWrap(true);
    body->setForegroundRole(QPalette::PlaceholderText);

    m_getStarted->setParent(column);
    m_getStarted->setDefault(true);
    m_getStarted->setAutoDefault(true);
    m_getStarted->setMinimumWidth(160);
    connect(m_getStarted, &QPushButton::clicked, this, [this] {
        qCInfo(lcOnboardingView) << "first run finished";
        m_defaults.setBool(completedKey, true);
    });

    auto* columnLayout = new QVBoxLayout(column);
    columnLayout->setContentsMargins(0, 0, 0, 0);
    columnLayout->addWidget(title);
    columnLayout->addSpacing(8);
    columnLayout->addWidget(subtitle);
    columnLayout->addSpacing(16);
    columnLayout->addWidget(body);
    columnLayout->addSpacing(28);
    columnLayout->addWidget(m_getStarted, 0, Qt::AlignHCenter);

    // Centred by stretches, not by an alignment flag: with a flag the layout would size the column by its
    // size hint and cut off wrapped lines.
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(column);
    row->addStretch();

    auto* layout = new QVBoxLayout(this);
    layout->addStretch(3);
    layout->addLayout(row);
    layout->addStretch(4);
}
