#include "ui/onboarding/DictionaryPackStep.h"

#include "cleanup/DictionaryPackService.h"
#include "ui/common/QVColors.h"
#include "ui/common/TextLabel.h"
#include "ui/dictionary/PackTile.h"
#include "ui/onboarding/OnboardingColors.h"
#include "ui/onboarding/OnboardingModel.h"
#include "ui/onboarding/SuccessBadge.h"

#include <QGridLayout>
#include <QLinearGradient>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace {

constexpr int kDictionaryPackStepSpacing = 16;
constexpr int kGridSpacing = 12;
constexpr int kDictionaryPackStepBodyPixels = 11;
// The lowest part of the grid fades out, a hint that more tiles follow.
constexpr double kFadeStart = 0.86;

// Fades the bottom of the scrolled tiles into the window.
class FadeEdge : public QWidget {
public:
    explicit FadeEdge(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_TransparentForMouseEvents); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        const QColor window = palette().color(QPalette::Window);
        QLinearGradient gradient(0, 0, 0, height());
        gradient.setColorAt(0, QVColors::withAlpha(window, 0));
        gradient.setColorAt(1, window);
        painter.fillRect(rect(), gradient);
    }
};

}  // namespace

DictionaryPackStep::DictionaryPackStep(OnboardingModel& model, QWidget* parent) : StepPage(model, kDictionaryPackStepSpacing, parent) {
    setObjectName(QStringLiteral("dictionaryPackStep"));
    addHeader(QStringLiteral("text.book.closed.fill"), OnboardingModel::StepHue::orange,
              QStringLiteral("Personalize Your Dictionary"));
    addBody(QStringLiteral("Select from %1 packs for your field — scroll to see them all. These fix common "
                           "transcription errors for industry-specific terms.")
                .arg(DictionaryPackService::availablePacks().size()),
            kDictionaryPackStepBodyPixels);

    auto* grid = new QWidget;
    auto* cells = new QGridLayout(grid);
    cells->setContentsMargins(4, 0, 4, 8);
    cells->setHorizontalSpacing(kGridSpacing);
    cells->setVerticalSpacing(kGridSpacing);
    cells->setColumnStretch(0, 1);
    cells->setColumnStretch(1, 1);
    int position = 0;
    for (const DictionaryPack& pack : DictionaryPackService::availablePacks()) {
        auto* tile = new PackTile(pack);
        connect(tile, &PackTile::clicked, this, [this, id = pack.id] { this->model().togglePack(id); });
        cells->addWidget(tile, position / 2, position % 2);
        m_tiles.push_back(tile);
        ++position;
    }
    m_scroll = new QScrollArea(this);
    m_scroll->setWidget(grid);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_scroll->viewport()->setAutoFillBackground(false);
    m_scroll->setMaximumHeight(kGridMaximumHeight);
    auto* fade = new FadeEdge(m_scroll->viewport());
    connect(m_scroll->verticalScrollBar(), &QScrollBar::rangeChanged, fade, [this, fade] {
        const int height = m_scroll->viewport()->height();
        const int top = static_cast<int>(height * kFadeStart);
        fade->setGeometry(0, top, m_scroll->viewport()->width(), height - top);
        fade->raise();
    });
    column()->addWidget(m_scroll, 1);
    addActionWidget(m_scroll);

    m_count = new TextLabel(QString(), TextStyle::caption, QVColors::Tone::secondary, this);
    column()->addWidget(m_count, 0, Qt::AlignHCenter);
    m_badge = addSuccessBadge(QStringLiteral("Dictionary updated!"));
    m_error = new TextLabel(QString(), TextStyle::caption, QVColors::Tone::primary, this);
    OnboardingColors::tint(m_error, QVColors::Hue::red);
    m_error->setWordWrap(true);
    m_error->setAlignment(Qt::AlignCenter);
    column()->addWidget(m_error);
    refresh();
}

PackTile* DictionaryPackStep::tile(const QString& packId) const {
    for (PackTile* tile : m_tiles) {
        if (tile->pack().id == packId) {
            return tile;
        }
    }
    return nullptr;
}

void DictionaryPackStep::refresh() {
    const QSet<QString>& selected = model().selectedPacks();
    for (PackTile* tile : m_tiles) {
        tile->setChecked(selected.contains(tile->pack().id));
    }
    const bool installed = model().packsInstalled();
    const qsizetype count = selected.size();
    m_count->setText(QString::number(count) + QStringLiteral(" pack") + (count == 1 ? QString() : QStringLiteral("s")) +
                     QStringLiteral(" selected"));
    m_count->setVisible(count > 0 && !installed);
    m_badge->setShown(installed);
    m_error->setText(model().packsError());
    m_error->setVisible(!model().packsError().isEmpty());
}
