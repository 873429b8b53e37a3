#include "updates/UpdateBanner.h"

#include "ui/common/Appearance.h"
#include "ui/common/QVColors.h"
#include "ui/common/SymbolView.h"
#include "ui/common/TextLabel.h"
#include "updates/UpdateMonitor.h"
#include "updates/VersionBadge.h"

#include <QGridLayout>
#include <QPainter>

namespace {

constexpr qreal kRelaunchOpacity = 0.15;
constexpr int kBannerSymbolPixels = 9;
constexpr int kTextPixels = 10;
// At 10 pixels the strokes are narrower than a pixel in places and antialiasing paints them lighter than
// their ink: ink a full step past the text minimum keeps what is drawn above it.
constexpr double kSmallInkContrast = QVColors::kTextContrast + 1.0;

}  // namespace

UpdateBanner::UpdateBanner(UpdateMonitor& monitor, QWidget* parent)
    : QAbstractButton(parent),
      m_monitor(monitor),
      m_symbol(new SymbolView(QStringLiteral("arrow.triangle.2.circlepath"), kBannerSymbolPixels, this)),
      m_version(new TextLabel(QString(), TextStyle::footnote, QVColors::Tone::primary, this)),
      m_relaunch(new TextLabel(QStringLiteral("Relaunch"), TextStyle::footnote, QVColors::Tone::primary, this)) {
    setCursor(Qt::PointingHandCursor);
    // Free to grow in height: a fixed one is held to the one-line hint and cuts the wrapped words.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // A button's labels would take the button colours; these are text on the strip.
    setBackgroundRole(QPalette::Window);
    setForegroundRole(QPalette::WindowText);
    m_version->setSystemFont(kTextPixels, QFont::Medium);
    m_version->setWordWrap(true);  // a narrow sidebar puts the version on a second line rather than cut it
    // As tall as a line of the words, which centres the symbol on the first of them however large they are.
    m_symbol->setFixedSize(m_symbol->shownSize(), std::max(m_symbol->shownSize(), m_version->fontMetrics().height()));
    m_relaunch->setSystemFont(kTextPixels, QFont::DemiBold);
    m_relaunch->setContentsMargins(8, 2, 8, 2);
    for (QWidget* child : std::initializer_list<QWidget*>{m_symbol, m_version, m_relaunch}) {
        child->setAttribute(Qt::WA_TransparentForMouseEvents);
    }

    // The line takes the strip's width and wraps in the narrow sidebar, the strip growing with it; the
    // Relaunch pill stands under its end, so a larger font never squeezes the words beside it.
    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(12, 6, 12, 6);
    layout->setHorizontalSpacing(6);
    layout->setVerticalSpacing(4);
    layout->addWidget(m_symbol, 0, 0, Qt::AlignTop);
    layout->addWidget(m_version, 0, 1);
    layout->addWidget(m_relaunch, 1, 1, Qt::AlignRight);
    layout->setColumnStretch(1, 1);

    // Runs the staged install directly: the banner is the install, not a request to the controller.
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (const auto& install = m_monitor.immediateInstallBlock()) {
            install();
        }
    });
    connect(&m_monitor, &UpdateMonitor::stateChanged, this, &UpdateBanner::refresh);
    applyColours();
    refresh();
}

QString UpdateBanner::versionText() const {
    return versionText(m_monitor.pendingVersion().value_or(QString()));
}

// The update is only downloaded: this copy runs the old version until the relaunch installs the new one,
// so the strip says what the tray says of that state, never that the update is in.
QString UpdateBanner::versionText(const QString& version) {
    return UpdateMonitor::readyLine(version);
}

void UpdateBanner::refresh() {
    // "0.2.0 (2)" is one name: wrapped in the narrow sidebar, the build number goes down with the version.
    QString version = m_monitor.pendingVersion().value_or(QString());
    version.replace(QLatin1Char(' '), QChar(0x00A0));
    m_version->setText(versionText(version));
    setAccessibleName(versionText());
    setToolTip(VersionBadge::readyText(m_monitor.pendingVersion().value_or(QString())));
    setVisible(m_monitor.hasPendingUpdate());
}

QColor UpdateBanner::inkColour() const {
    // Green on its own green tint reads dimmer than on the bare window: deepened until it reads on the
    // strip over the window and over the sidebar, wherever the banner stands.
    const QColor green = QVColors::hue(QVColors::Hue::green, palette());
    const QColor strip = QVColors::withAlpha(green, kStripOpacity);
    const QList<QColor> surfaces{QVColors::over(strip, palette().color(QPalette::Window)),
                                 QVColors::over(strip, QVColors::sidebarBackground(palette()))};
    return QVColors::deepened(green, surfaces, palette().color(QPalette::WindowText), kSmallInkContrast);
}

void UpdateBanner::applyColours() {
    const QColor ink = inkColour();
    m_symbol->setColour(ink);
    m_version->setColour(ink);
}

void UpdateBanner::changeEvent(QEvent* event) {
    QAbstractButton::changeEvent(event);
    if (Appearance::isPaletteChange(event)) {
        applyColours();
    }
}

QSize UpdateBanner::sizeHint() const {
    return layout()->sizeHint();
}

void UpdateBanner::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    const QColor green = QVColors::hue(QVColors::Hue::green, palette());
    painter.fillRect(rect(), QVColors::withAlpha(green, kStripOpacity));
    // The pill's own tint is too close to the strip's to show a button: its edge in the version's ink does.
    const QRectF pill = QRectF(m_relaunch->geometry()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(QPen(inkColour(), 1.0));
    painter.setBrush(QVColors::withAlpha(green, kRelaunchOpacity));
    painter.drawRoundedRect(pill, pill.height() / 2, pill.height() / 2);
    if (hasFocus()) {
        painter.setPen(QPen(QVColors::accent(palette()), 1.0));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
    }
}
