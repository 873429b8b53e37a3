#include "ui/onboarding/DictionaryPackStep.h"

#include "cleanup/DictionaryPackService.h"
#include "ui/common/QVColors.h"
#include "ui/common/TextLabel.h"
#include "ui/dictionary/PackTile.h"
#include "ui/onboarding/OnboardingColors.h"
#include "ui/onboarding/OnboardingModel.h"
#include "ui/onboarding/SuccessBadge.h"

#include <QGridLayout>
#include <QScrollArea>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>

namespace {

constexpr int kDictionaryPackStepSpacing = 16;
constexpr int kGridSpacing = 12;
constexpr int kGridSideMargin = 4;
constexpr int kGridBottomMargin = 8;
constexpr int kDictionaryPackStepBodyPixels = 11;
// The room the page gives the grid; the grid takes of it whole rows, and leaves the rest above and below.
class GridRoom : public QWidget {
public:
    GridRoom(std::function<void()> fit, QWidget* parent) : QWidget(parent), m_fit(std::move(fit)) {
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    }

    // The grid's scroll area, whose wishes the room passes on to the page.
    void setArea(QScrollArea* area) { m_area = area; }
    QSize sizeHint() const override { return m_area->sizeHint(); }
    QSize minimumSizeHint() const override { return m_area->minimumSizeHint(); }

protected:
    void resizeEvent(QResizeEvent*) override { m_fit(); }

private:
    std::function<void()> m_fit;
    QScrollArea* m_area = nullptr;
};

}  // namespace

DictionaryPackStep::DictionaryPackStep(OnboardingModel& model, QWidget* parent) : StepPage(model, kDictionaryPackStepSpacing, parent) {
    setObjectName(QStringLiteral("dictionaryPackStep"));
    addHeader(QStringLiteral("text.book.closed.fill"), OnboardingModel::StepHue::orange,
              QStringLiteral("Personalize Your Dictionary"));
    addBody(QStringLiteral("Select from %1 packs for your field — scroll to see them all. These fix common "
                           "transcription errors for industry-specific terms.")
                .arg(DictionaryPackService::availablePacks().size()),
            kDictionaryPackStepBodyPixels)
        ->setBalancedWrap(true);

    auto* grid = new QWidget;
    auto* cells = new QGridLayout(grid);
    cells->setContentsMargins(kGridSideMargin, 0, kGridSideMargin, kGridBottomMargin);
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
    auto* room = new GridRoom([this] { fitWholeRows(); }, this);
    m_room = room;
    m_room->setMaximumHeight(kGridMaximumHeight);
    m_scroll = new QScrollArea(m_room);
    room->setArea(m_scroll);
    m_scroll->setWidget(grid);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_scroll->viewport()->setAutoFillBackground(false);
    // Tiles that grow with the desktop's font change the rows, not the room.
    connect(m_scroll->verticalScrollBar(), &QScrollBar::rangeChanged, this, [this] { fitWholeRows(); });
    column()->addWidget(m_room, 1);
    addActionWidget(m_room);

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

QList<int> DictionaryPackStep::rowTops() const {
    // The tiles placed for the grid's present size now, not when its layout's turn comes.
    QWidget* grid = m_scroll->widget();
    grid->layout()->setGeometry(grid->rect());
    QList<int> tops;
    for (size_t i = 0; i < m_tiles.size(); i += 2) {
        tops.append(m_tiles[i]->geometry().top());
    }
    tops.append(m_tiles.back()->geometry().bottom() + 1 + kGridBottomMargin);  // the end of the grid
    return tops;
}

void DictionaryPackStep::fitWholeRows() {
    // Placing the grid changes the scroll bar's range, which asks for a fit again: one fit at a time.
    if (m_fitting) {
        return;
    }
    const QScopedValueRollback<bool> fitting(m_fitting, true);
    const QSize room = m_room->size();
    // The grid laid out across the whole room first: its rows as they stand at this width.
    m_scroll->setGeometry(0, 0, room.width(), room.height());
    const QList<int> tops = rowTops();
    int shown = room.height();
    if (tops.last() > room.height() && tops.size() > 2 && tops[1] > tops[0]) {
        // The view ends in the gap under the last row that fits whole: no tile shows cut (a cut row reads as
        // a fault), and the scroll bar beside the grid says that more follow.
        for (qsizetype row = tops.size() - 2; row >= 1; --row) {
            const int end = tops[row] - kGridSpacing / 2;
            if (end <= room.height()) {
                shown = end;
                break;
            }
        }
    }
    // What the rows leave goes half above the grid and half below it, not all into one hole.
    m_scroll->setGeometry(0, (room.height() - shown) / 2, room.width(), shown);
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
