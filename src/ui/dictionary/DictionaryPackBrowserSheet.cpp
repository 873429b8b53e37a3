/*
 * Builds the pack picker and carries one selection from tick to save. The constructor lays out the
 * title, a tile per available pack, the error label and the buttons. Tile clicks go to toggle(),
 * which keeps m_selected as the one record of what is ticked and derives the tile's check mark and
 * the install button from it. install() hands that set to DictionaryPackService and, once it has
 * succeeded, sets m_installed and schedules the closing call that done() cancels.
 */
#include "ui/dictionary/DictionaryPackBrowserSheet.h"

#include "cleanup/DictionaryPackService.h"
#include "platform/base/Logging.h"
#include "ui/common/QVColors.h"
#include "ui/common/SymbolView.h"
#include "ui/common/TextLabel.h"
#include "ui/common/TextStyle.h"
#include "ui/dictionary/PackTile.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

QUELVOX_LOGGING_CATEGORY(lcPackBrowser, "DictionaryPackBrowser")

namespace {

constexpr int kSheetSpacing = 20;
constexpr int kTitleSpacing = 4;
constexpr int kTitleSymbolPixels = 28;
constexpr int kGridSpacing = 12;
constexpr int kInstalledPixels = 13;
constexpr int kInstalledSpacing = 4;

}  // namespace

// The context, clock and install callback are kept for later use; the first two are held by
// reference, so both must outlive the sheet.
DictionaryPackBrowserSheet::DictionaryPackBrowserSheet(ModelContext& context, Clock& clock,
                                                       std::function<void(int)> onInstall, QWidget* parent)
    : SheetDialog(QStringLiteral("Dictionary Packs"), kWidth, kInset, kSheetSpacing, parent),
      m_context(context),
      m_clock(clock),
      m_onInstall(std::move(onInstall)),
      m_cancel(makePlainButton(QStringLiteral("Cancel"))),
      m_install(makeProminentButton(installTitle(0))),
      m_installedLabel(new QWidget) {
    auto* header = new QVBoxLayout;
    header->setSpacing(kTitleSpacing);
    auto* symbol = new SymbolView(QStringLiteral("shippingbox.fill"), kTitleSymbolPixels);
    symbol->setColour(QVColors::hue(QVColors::Hue::orange, palette()));
    header->addWidget(symbol, 0, Qt::AlignHCenter);
    header->addWidget(makeTitle(QStringLiteral("Dictionary Packs")), 0, Qt::AlignHCenter);
    auto* caption =
        new TextLabel(QStringLiteral("Pre-built word replacements for common transcription errors in your industry."),
                      TextStyle::caption, QVColors::Tone::secondary);
    caption->setWordWrap(true);
    caption->setAlignment(Qt::AlignHCenter);
    header->addWidget(caption);
    column()->addLayout(header);

    auto* grid = new QWidget;
    grid->setAutoFillBackground(false);
    auto* cells = new QGridLayout(grid);
    cells->setContentsMargins(0, 0, 0, 0);
    cells->setHorizontalSpacing(kGridSpacing);
    cells->setVerticalSpacing(kGridSpacing);
    cells->setColumnStretch(0, 1);
    cells->setColumnStretch(1, 1);
    int position = 0;
    for (const DictionaryPack& pack : DictionaryPackService::availablePacks()) {
        // The tile gets its parent when the layout takes it in; m_tiles only points at it.
        auto* tile = new PackTile(pack);
        // The id is captured by copy because the click comes long after the loop's pack reference
        // has ended.
        connect(tile, &PackTile::clicked, this, [this, id = pack.id] { toggle(id); });
        // Fills two columns row by row: position 5 lands in row 2, column 1.
        cells->addWidget(tile, position / 2, position % 2);
        m_tiles.push_back(tile);
        ++position;
    }
    auto* scroll = new QScrollArea;
    scroll->setWidget(grid);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    // Measured only now that the tiles are in the grid. A grid 220 pixels high gets 220; one 700
    // high gets 300 and scrolls.
    scroll->setFixedHeight(std::min(kGridMaximumHeight, grid->sizeHint().height()));
    column()->addWidget(scroll);

    column()->addWidget(errorLabel());

    auto* installed = new QHBoxLayout(m_installedLabel);
    installed->setContentsMargins(0, 0, 0, 0);
    installed->setSpacing(kInstalledSpacing);
    const QColor green = QVColors::hue(QVColors::Hue::green, palette());
    auto* check = new SymbolView(QStringLiteral("checkmark.circle.fill"), kInstalledPixels);
    check->setColour(green);
    installed->addWidget(check);
    auto* word = new TextLabel(QStringLiteral("Installed!"), TextStyle::body);
    word->setSystemFont(kInstalledPixels, QFont::Medium);
    word->setColour(green);
    installed->addWidget(word);
    m_installedLabel->hide();

    QHBoxLayout* footer = addButtonRow(m_cancel, m_install);
    footer->addWidget(m_installedLabel);
    connect(m_install, &QPushButton::clicked, this, &DictionaryPackBrowserSheet::install);
    // Nothing is ticked yet; toggle() enables the button with the first tick.
    m_install->setEnabled(false);
}

QString DictionaryPackBrowserSheet::installTitle(int count) {
    return QStringLiteral("Install %1 Pack%2").arg(count).arg(count == 1 ? QString() : QStringLiteral("s"));
}

PackTile* DictionaryPackBrowserSheet::tile(const QString& packId) const {
    for (PackTile* tile : m_tiles) {
        if (tile->pack().id == packId) {
            return tile;
        }
    }
    return nullptr;
}

// remove() returns false when the id was not in the set, and only then is it inserted, so one call
// flips the pack either way.
void DictionaryPackBrowserSheet::toggle(const QString& packId) {
    if (!m_selected.remove(packId)) {
        m_selected.insert(packId);
    }
    // The tile shows the selection, whatever its own click made of its state.
    if (PackTile* clicked = tile(packId)) {
        clicked->setChecked(m_selected.contains(packId));
    }
    m_install->setText(installTitle(static_cast<int>(m_selected.size())));
    // Tiles still take clicks while the sheet waits to close, so m_installed has to keep the
    // button disabled then too.
    m_install->setEnabled(!m_installed && !m_selected.isEmpty());
}

// Being public, this can run without the button, so it checks for itself what the button's enabled
// state expresses. On failure it returns before m_installed is set, which leaves a further attempt
// possible.
void DictionaryPackBrowserSheet::install() {
    if (m_installed || m_selected.isEmpty()) {
        return;
    }
    const auto added = DictionaryPackService::installPacks(m_selected, m_context);
    if (!added) {
        showError(QStringLiteral("Failed to save: ") + added.error().description);
        return;
    }
    qCInfo(lcPackBrowser) << "installed" << m_selected.size() << "packs," << added.value() << "rules added";
    // Set before the callback runs, so a call back into install() from there returns at once.
    m_installed = true;
    m_install->hide();
    m_installedLabel->show();
    // Calling an empty std::function would throw, hence the test.
    if (m_onInstall) {
        m_onInstall(added.value());
    }
    m_closing = m_clock.schedule(Clock::seconds(kCloseDelaySeconds), this, [this] { accept(); });
}

// QDialog's accept and reject both end here, so closing by hand within the delay also drops the
// pending accept().
void DictionaryPackBrowserSheet::done(int result) {
    m_closing.cancel();
    SheetDialog::done(result);
}
