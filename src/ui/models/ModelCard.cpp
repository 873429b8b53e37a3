/*
 * Shows one model as a card whose widgets are made once and then shown, hidden or refilled. The
 * constructor runs build(), which ends in apply(); after that each setInputs() call runs apply()
 * again, which turns m_inputs into m_content through ModelCardContent::compute() and sets the
 * widgets from it. Clicks go out through m_actions and alter no content here: the card changes
 * once its owner answers with new inputs. The accessors at the end report what apply() left in the
 * widgets.
 */
#include "ui/models/ModelCard.h"

#include "ui/common/Appearance.h"
#include "ui/common/SymbolView.h"
#include "ui/common/TextLabel.h"
#include "ui/common/TextStyle.h"
#include "ui/models/CurrentModelStrip.h"
#include "ui/models/DownloadProgressView.h"
#include "ui/models/ModelBadge.h"
#include "ui/models/ModelButton.h"
#include "ui/models/ModelPageColors.h"
#include "ui/models/NoticeRow.h"
#include "ui/models/StatisticBar.h"
#include "ui/models/TintedPanel.h"

#include <QEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {

constexpr int kPadding = 16;

}  // namespace

// build() reads the inputs, the callbacks and the encoder flag, so all three are set before it
// runs. It gets an empty progress table: a card made during a running download receives its
// figures with the first setInputs().
ModelCard::ModelCard(ModelCardContent::Inputs inputs, Actions actions, bool hasEncoderPart, QWidget* parent)
    : Card(parent), m_inputs(std::move(inputs)), m_actions(std::move(actions)), m_hasEncoderPart(hasEncoderPart) {
    setTracksHover(false);
    setObjectName(QStringLiteral("modelCard:") + m_inputs.model.name());
    setAccessibleName(m_inputs.model.displayName());
    build({});
}

// Builds a caption over a row of bar and percentage. The bar and the label come in without a
// parent and are given to the column here, which then deletes them with itself. m_statistics must
// exist already, as it is the column's parent.
QWidget* ModelCard::statisticColumn(const QString& caption, StatisticBar* bar, TextLabel* percent) {
    auto* column = new QWidget(m_statistics);
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(3);
    auto* title = new TextLabel(caption, TextStyle::caption2, QVColors::Tone::tertiary, column);
    title->setSystemFont(11, QFont::Medium);
    layout->addWidget(title);
    auto* row = new QHBoxLayout();
    row->setSpacing(6);
    bar->setParent(column);
    row->addWidget(bar, 0, Qt::AlignVCenter);
    percent->setParent(column);
    percent->setSystemFont(11, QFont::DemiBold);
    percent->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    percent->setFixedWidth(TextStyles::scaled(34));  // "100%" in the percent font
    row->addWidget(percent, 0, Qt::AlignVCenter);
    layout->addLayout(row);
    return column;
}

// Runs once, from the constructor: a second run would make a second set of widgets. It makes each
// control whether the model needs it now or not, because apply() sets them without checking for
// null.
void ModelCard::build(const QMap<QString, double>& downloadProgress) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(kPadding, kPadding + static_cast<int>(Card::kLift), kPadding, kPadding);
    column->setSpacing(12);

    // Header: name row and description on the left, the actions on the right.
    auto* header = new QHBoxLayout();
    header->setSpacing(12);
    auto* left = new QVBoxLayout();
    left->setSpacing(4);
    auto* nameRow = new QHBoxLayout();
    nameRow->setSpacing(8);
    m_name = new TextLabel(m_inputs.model.displayName(), TextStyle::headline, QVColors::Tone::primary, this);
    m_name->setSystemFont(14, QFont::DemiBold);
    nameRow->addWidget(m_name);
    m_activePill = new ModelBadge(QStringLiteral("Active"), ModelPageColor::green, ModelBadge::Kind::filled, this);
    m_activePill->setSymbol(QStringLiteral("checkmark.circle.fill"));
    nameRow->addWidget(m_activePill, 0, Qt::AlignVCenter);
    m_badge = new ModelBadge(QString(), ModelPageColor::green, ModelBadge::Kind::tinted, this);
    nameRow->addWidget(m_badge, 0, Qt::AlignVCenter);
    nameRow->addStretch(1);
    left->addLayout(nameRow);
    m_description = new TextLabel(m_inputs.model.description(), TextStyle::callout, QVColors::Tone::secondary, this);
    m_description->setSystemFont(12);
    m_description->setWordWrap(true);
    // At most two lines.
    m_description->setMaximumHeight(2 * QFontMetrics(m_description->font()).lineSpacing());
    left->addWidget(m_description);
    header->addLayout(left, 1);

    auto* actions = new QHBoxLayout();
    actions->setSpacing(6);
    m_fileManager =
        new ModelButton(QStringLiteral("File Manager"), QStringLiteral("folder"),
                        TextStyles::systemFont(11, QFont::Medium), ModelButton::Style::bordered, std::nullopt, this);
    m_fileManager->setToolTip(QStringLiteral("Show in file manager"));
    actions->addWidget(m_fileManager, 0, Qt::AlignTop);
    m_select = new ModelButton(QStringLiteral("Select"), QStringLiteral("checkmark.circle"),
                               TextStyles::systemFont(12, QFont::Medium), ModelButton::Style::prominent,
                               ModelPageColor::blue, this);
    actions->addWidget(m_select, 0, Qt::AlignTop);
    m_delete =
        new ModelButton(QStringLiteral("Delete"), QStringLiteral("trash"), TextStyles::systemFont(11, QFont::Medium),
                        ModelButton::Style::bordered, ModelPageColor::red, this);
    m_delete->setToolTip(QStringLiteral("Delete model"));
    actions->addWidget(m_delete, 0, Qt::AlignTop);
    m_discard =
        new ModelButton(QStringLiteral("Discard"), QStringLiteral("trash"), TextStyles::systemFont(11, QFont::Medium),
                        ModelButton::Style::bordered, ModelPageColor::red, this);
    m_discard->setToolTip(QStringLiteral("Delete the part of the model downloaded so far"));
    actions->addWidget(m_discard, 0, Qt::AlignTop);
    m_download =
        new ModelButton(QStringLiteral("Download"), QStringLiteral("arrow.down.circle"),
                        TextStyles::systemFont(12, QFont::Medium), ModelButton::Style::prominent, std::nullopt, this);
    actions->addWidget(m_download, 0, Qt::AlignTop);
    header->addLayout(actions);
    // Has to follow addLayout(), as an alignment can only be set for a layout already in the
    // header. It keeps the buttons level with the name when the description takes two lines.
    header->setAlignment(actions, Qt::AlignTop);
    column->addLayout(header);

    // Each handler tests its callback when the click comes, because calling an empty std::function
    // throws. With the card as context, the connections end when it is destroyed.
    connect(m_fileManager, &QPushButton::clicked, this, [this] {
        if (m_actions.onShowInFileManager) {
            m_actions.onShowInFileManager();
        }
    });
    connect(m_select, &QPushButton::clicked, this, [this] {
        if (m_actions.onSelect) {
            m_actions.onSelect();
        }
    });
    connect(m_delete, &QPushButton::clicked, this, [this] {
        if (m_actions.onDelete) {
            m_actions.onDelete();
        }
    });
    connect(m_download, &QPushButton::clicked, this, [this] {
        if (m_actions.onDownload) {
            m_actions.onDownload();
        }
    });
    connect(m_discard, &QPushButton::clicked, this, [this] {
        if (m_actions.onDiscard) {
            m_actions.onDiscard();
        }
    });

    // Statistics: size chip, speed and accuracy.
    m_statistics = new QWidget(this);
    auto* stats = new QHBoxLayout(m_statistics);
    stats->setContentsMargins(0, 0, 0, 0);
    stats->setSpacing(20);
    auto* chip = new TintedPanel(
        5, [](const QPalette& palette) { return QVColors::withAlpha(palette.color(QPalette::Button), 0.6); },
        [](const QPalette&) { return QColor(Qt::transparent); }, m_statistics);
    auto* chipLayout = new QHBoxLayout(chip);
    chipLayout->setContentsMargins(8, 4, 8, 4);
    chipLayout->setSpacing(5);
    auto* drive = new SymbolView(QStringLiteral("externaldrive"), 11, chip);
    drive->setTone(QVColors::Tone::secondary);
    chipLayout->addWidget(drive);
    m_size = new TextLabel(QString(), TextStyle::subheadline, QVColors::Tone::secondary, chip);
    m_size->setSystemFont(11, QFont::DemiBold);
    // Every card's chip is as wide as the widest usual size, so that the speed and accuracy columns line
    // up from card to card as a grid.
    m_size->setText(QStringLiteral("888 MB"));
    // A minimum and not a fixed width: a longer size still widens its chip. The label's font has
    // to be set before this measurement.
    m_size->setMinimumWidth(m_size->sizeHint().width());
    m_size->setText(QString());
    chipLayout->addWidget(m_size);
    chip->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    stats->addWidget(chip, 0, Qt::AlignVCenter);
    m_speedBar = new StatisticBar(ModelPageColor::green);
    m_speedPercent = new TextLabel(QString(), TextStyle::caption, QVColors::Tone::secondary);
    stats->addWidget(statisticColumn(QStringLiteral("Speed"), m_speedBar, m_speedPercent));
    m_accuracyBar = new StatisticBar(ModelPageColor::blue);
    m_accuracyPercent = new TextLabel(QString(), TextStyle::caption, QVColors::Tone::secondary);
    stats->addWidget(statisticColumn(QStringLiteral("Accuracy"), m_accuracyBar, m_accuracyPercent));
    stats->addStretch(1);
    column->addWidget(m_statistics);

    // What the user acted on and how it went come first: an import, a failure, then what a stopped download
    // kept.
    m_importNote = new NoticeRow(QStringLiteral("checkmark.circle.fill"), QString(), this);
    m_importNote->setObjectName(QStringLiteral("importNote"));
    column->addWidget(m_importNote);
    m_failure = new NoticeRow(QStringLiteral("exclamationmark.circle.fill"), QString(), this);
    column->addWidget(m_failure);
    m_partialNote = new NoticeRow(QStringLiteral("arrow.down.circle"), QString(), this);
    // The one notice row with a tone in place of a hue, which is why applyNoticeColours() leaves
    // it out.
    m_partialNote->setTone(QVColors::Tone::secondary);
    column->addWidget(m_partialNote);
    m_warning = new NoticeRow(QString(), QString(), this);
    column->addWidget(m_warning);

    // Gets the model's names, the encoder flag and the cancel callback once, here; later inputs
    // bring it only the progress table.
    m_progress = new DownloadProgressView(m_inputs.model.name(), m_inputs.model.displayName(), m_hasEncoderPart,
                                          m_actions.onCancelDownload, this);
    column->addWidget(m_progress);

    // Not added to the column layout: resizeEvent() places it at the left edge, and apply() raises
    // it above the other children.
    m_strip = new CurrentModelStrip(this);
    apply(downloadProgress);
}

// The inputs must be for the model the card was made for: the name, description and accessible
// name shown are set at construction and are not renewed here.
void ModelCard::setInputs(ModelCardContent::Inputs inputs, const QMap<QString, double>& downloadProgress) {
    m_inputs = std::move(inputs);
    apply(downloadProgress);
}

void ModelCard::apply(const QMap<QString, double>& downloadProgress) {
    // Replaced before any widget is touched, since applyNoticeColours() reads m_content too, here
    // and again at a later palette change.
    m_content = ModelCardContent::compute(m_inputs);
    const ModelCardContent& content = m_content;
    setSelected(content.selected);
    setHovered(m_inputs.isHovered);

    m_activePill->setVisible(content.activePill);
    m_badge->setVisible(content.badge.has_value());
    if (content.badge) {
        m_badge->setBadge(content.badge->text, content.badge->color);
    }
    // The buttons and the progress view go through showControl() because they may hold the
    // keyboard's focus when they are hidden.
    showControl(m_fileManager, content.fileManagerButton);
    showControl(m_select, content.selectButton);
    showControl(m_delete, content.deleteButton);
    showControl(m_download, content.mainControl == ModelCardContent::MainControl::download);
    m_download->setText(content.downloadLabel);
    showControl(m_discard, content.discardButton);
    m_failure->setVisible(!content.failure.isEmpty());
    m_failure->setText(content.failure);
    m_partialNote->setVisible(!content.partialNote.isEmpty());
    m_partialNote->setText(content.partialNote);
    m_importNote->setVisible(!content.importNote.isEmpty());
    m_importNote->setText(content.importNote);

    m_statistics->setVisible(content.statistics);
    // The size and the percentages are written for a local model only; for another kind the labels
    // stay empty. A percent of 85 reads "85%".
    if (const LocalModel* local = m_inputs.model.asLocalModel()) {
        m_size->setText(local->size);
        m_speedBar->setStatistic(content.speed.value, content.speed.gradientEnd);
        m_speedPercent->setText(QString::number(content.speed.percent) + QLatin1Char('%'));
        m_accuracyBar->setStatistic(content.accuracy.value, content.accuracy.gradientEnd);
        m_accuracyPercent->setText(QString::number(content.accuracy.percent) + QLatin1Char('%'));
    }
    m_warning->setVisible(content.warning.has_value());
    if (content.warning) {
        m_warning->setNotice(content.warning->symbol, content.warning->text);
    }
    // Follows the new content, because the warning's hue comes from m_content and not from the
    // palette alone.
    applyNoticeColours();
    showControl(m_progress, content.progressView);
    // The view gets the table only while it is shown, so a hidden one is left with the last
    // figures it was given.
    if (content.progressView) {
        m_progress->setDownloadProgress(downloadProgress);
    }
    m_strip->setVisible(content.currentStrip);
    m_strip->raise();
}

void ModelCard::showControl(QWidget* control, bool shown) {
    // A control that goes with the keyboard's focus hands it on down the focus chain, to the next button
    // of the card or of the card after it, often a Delete one key press from removing a model: the focus
    // rests on the card instead, one Tab from its first action.
    const QWidget* focused = window()->focusWidget();
    // The test has to come before the hiding, since Qt moves the focus on when its holder is
    // hidden. isAncestorOf() covers a control such as the progress view, where a child may hold
    // the focus. A control already hidden, or on a card that is not on screen, leaves the focus
    // alone.
    if (!shown && control->isVisible() && focused != nullptr &&
        (focused == control || control->isAncestorOf(focused))) {
        setFocus(Qt::OtherFocusReason);
    }
    control->setVisible(shown);
}

void ModelCard::enterEvent(QEnterEvent* event) {
    Card::enterEvent(event);
    // The owner hears of the pointer here; the hovered look is set by apply() from the isHovered
    // of the inputs it sends back.
    if (m_actions.onHover) {
        m_actions.onHover(true);
    }
}

void ModelCard::leaveEvent(QEvent* event) {
    Card::leaveEvent(event);
    if (m_actions.onHover) {
        m_actions.onHover(false);
    }
}

void ModelCard::resizeEvent(QResizeEvent* event) {
    Card::resizeEvent(event);
    // No layout manages the strip, so each change of size has to stretch it to the new height.
    m_strip->setGeometry(0, 0, CurrentModelStrip::kWidth, height());
}

void ModelCard::changeEvent(QEvent* event) {
    Card::changeEvent(event);
    // A change event may come while build() is still making widgets. Testing m_failure is enough:
    // m_importNote is made before it, and m_warning is used only when m_content has a warning,
    // which apply() fills in after all the rows exist.
    if (Appearance::isPaletteChange(event) && m_failure != nullptr) {
        applyNoticeColours();
    }
}

void ModelCard::applyNoticeColours() {
    m_failure->setColour(ModelPageColors::color(ModelPageColor::red, palette()));
    m_importNote->setColour(ModelPageColors::color(ModelPageColor::green, palette()));
    if (m_content.warning) {
        m_warning->setColour(ModelPageColors::color(m_content.warning->color, palette()));
    }
}

// isVisibleTo() asks whether the button would show if the card did, so this and the accessors like
// it also work on a card that is not on screen. Callers have to expect null.
ModelButton* ModelCard::downloadButton() const {
    return m_download->isVisibleTo(this) ? m_download : nullptr;
}
ModelButton* ModelCard::selectButton() const {
    return m_select->isVisibleTo(this) ? m_select : nullptr;
}
ModelButton* ModelCard::deleteButton() const {
    return m_delete->isVisibleTo(this) ? m_delete : nullptr;
}
ModelButton* ModelCard::fileManagerButton() const {
    return m_fileManager->isVisibleTo(this) ? m_fileManager : nullptr;
}
ModelButton* ModelCard::discardButton() const {
    return m_discard->isVisibleTo(this) ? m_discard : nullptr;
}
QString ModelCard::failureText() const {
    return m_failure->isVisibleTo(this) ? m_failure->text() : QString();
}
QString ModelCard::partialNoteText() const {
    return m_partialNote->isVisibleTo(this) ? m_partialNote->text() : QString();
}
QString ModelCard::importNoteText() const {
    return m_importNote->isVisibleTo(this) ? m_importNote->text() : QString();
}
DownloadProgressView* ModelCard::progressView() const {
    return m_progress->isVisibleTo(this) ? m_progress : nullptr;
}
ModelBadge* ModelCard::badge() const {
    return m_badge->isVisibleTo(this) ? m_badge : nullptr;
}
ModelBadge* ModelCard::activePill() const {
    return m_activePill->isVisibleTo(this) ? m_activePill : nullptr;
}
// apply() leaves the row's text in place when a warning goes; without this test the old sentence
// would be returned.
QString ModelCard::warningText() const {
    return m_warning->isVisibleTo(this) ? m_warning->text() : QString();
}
// Not tied to visibility: with the row hidden it gives the colour the row still holds.
QColor ModelCard::warningColour() const {
    return m_warning->colour();
}

bool ModelCard::showsStatistics() const {
    return m_statistics->isVisibleTo(this);
}
bool ModelCard::showsCurrentStrip() const {
    return m_strip->isVisibleTo(this);
}
// Empty for a model that is not local, because apply() writes the percentages for local models
// only.
QString ModelCard::speedPercentText() const {
    return m_speedPercent->text();
}
QString ModelCard::accuracyPercentText() const {
    return m_accuracyPercent->text();
}
