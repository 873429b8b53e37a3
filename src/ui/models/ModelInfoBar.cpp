#include "ui/models/ModelInfoBar.h"

#include "ui/common/Appearance.h"
#include "ui/common/QVColors.h"
#include "ui/common/SymbolView.h"
#include "ui/common/TextLabel.h"
#include "ui/common/TextStyle.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QSignalBlocker>
#include <QStyle>
#include <QVBoxLayout>

namespace {

// A thin, nearly see-through plate over the window, as a material under a bar would look.
QColor materialFill(const QPalette& palette) {
    return Appearance::isDark(palette) ? QColor(255, 255, 255, 14) : QColor(255, 255, 255, 150);
}

QColor halfSeparator(const QPalette& palette) {
    return QVColors::faded(Appearance::separatorColor(palette), 0.5);
}

SymbolView* secondarySymbol(const QString& name, QWidget* parent) {
    auto* symbol = new SymbolView(name, 14, parent);
    symbol->setTone(QVColors::Tone::secondary);
    return symbol;
}

class BarSeparator : public QWidget {
public:
    explicit BarSeparator(QWidget* parent) : QWidget(parent) { setFixedSize(1, 28); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), Appearance::separatorColor(palette()));
    }
};

}  // namespace

ModelInfoBar::ModelInfoBar(const SystemCapabilities& system, QWidget* parent)
    : TintedPanel(10, materialFill, halfSeparator, parent) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(14, 10, 14, 10);
    row->setSpacing(0);

    m_currentModel = new TextLabel(QString(), TextStyle::body, QVColors::Tone::primary, this);
    m_currentModel->setSystemFont(13, QFont::DemiBold);
    m_currentModel->setTextFormat(Qt::PlainText);
    m_currentModel->setMinimumWidth(40);
    m_currentModel->setElideMode(Qt::ElideRight);

    m_chip = new TextLabel(ModelPageFigures::chipName(system.chipName), TextStyle::body, QVColors::Tone::primary, this);
    m_chip->setSystemFont(13, QFont::DemiBold);
    // Processor names run long ("AMD Ryzen 7 7840U w/ Radeon 780M Graphics"): cut with an ellipsis,
    // the whole name in the tooltip.
    m_chip->setElideMode(Qt::ElideRight);
    m_machine = new TextLabel(ModelPageFigures::machineLine(system.totalRAMGB, system.cpuCoreCount),
                              TextStyle::footnote, QVColors::Tone::secondary, this);
    m_machine->setSystemFont(11);

    m_picker = new QComboBox(this);
    m_picker->setMaximumWidth(kPickerMaximumWidth);
    // As wide as the language it shows, not as the longest of a hundred names: the room is the
    // processor's and the model's. The open list is as wide as its longest name.
    m_picker->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    connect(m_picker, &QComboBox::currentIndexChanged, this, &ModelInfoBar::fitPickerToChoice);
    m_picker->setAccessibleName(QStringLiteral("Language"));
    connect(m_picker, &QComboBox::activated, this, [this](int index) {
        if (index >= 0 && index < m_languages.size()) {
            Q_EMIT languagePicked(m_languages.at(index).code);
        }
    });

    m_currentModelSymbol = new SymbolView(QStringLiteral("checkmark.seal.fill"), 16, this);
    // The model and the processor share the room the language picker leaves: the picker's group keeps
    // its own width, and the other two take their natural widths first (no stretch factors, which would
    // split the room evenly whatever each needs), so that a long processor name is cut only when the bar
    // has no room left at all.
    // When the room runs short (a larger desktop font) the processor's name is cut first: the model in
    // use is what the page is about. Only a model name longer than any the catalogue has (an imported
    // file's) is cut at a width of its own.
    m_currentCaption = caption(QStringLiteral("Currently Using"));
    QWidget* model = group(m_currentModelSymbol, m_currentCaption, m_currentModel);
    model->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Preferred);
    m_currentModel->setMaximumWidth(TextStyles::scaled(kModelNameMaximumWidth));
    row->addWidget(model);
    auto* first = new BarSeparator(this);
    row->addSpacing(12);
    row->addWidget(first);
    row->addSpacing(12);
    row->addWidget(group(secondarySymbol(QStringLiteral("cpu"), this), m_chip, m_machine));
    row->addSpacing(12);
    row->addWidget(new BarSeparator(this));
    row->addSpacing(12);
    QWidget* language =
        group(secondarySymbol(QStringLiteral("globe"), this), caption(QStringLiteral("LANGUAGE")), m_picker);
    language->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    row->addWidget(language, 0);
    applyColours();
}

void ModelInfoBar::changeEvent(QEvent* event) {
    TintedPanel::changeEvent(event);
    if (Appearance::isPaletteChange(event) && m_currentModelSymbol != nullptr) {
        applyColours();
    }
}

void ModelInfoBar::applyColours() {
    using Readiness = ModelPageFigures::Readiness;
    // Fixed hues, not tones: worked out again in the new appearance.
    switch (m_readiness) {
    case Readiness::ready:
        m_currentModelSymbol->setColour(QVColors::hue(QVColors::Hue::green, palette()));
        break;
    case Readiness::notDownloaded:
    case Readiness::notInstalled:
        m_currentModelSymbol->setColour(QVColors::hue(QVColors::Hue::orange, palette()));
        break;
    case Readiness::none:
        m_currentModelSymbol->setTone(QVColors::Tone::secondary);
        break;
    }
}

TextLabel* ModelInfoBar::caption(const QString& text) {
    auto* label = new TextLabel(text, TextStyle::caption2, QVColors::Tone::secondary, this);
    QFont font = TextStyles::systemFont(9, QFont::Medium);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.3);
    label->setFont(font);
    return label;
}

QWidget* ModelInfoBar::group(SymbolView* icon, QWidget* first, QWidget* second) {
    auto* box = new QWidget(this);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    icon->setParent(box);
    row->addWidget(icon, 0, Qt::AlignVCenter);
    auto* lines = new QVBoxLayout();
    lines->setSpacing(1);
    first->setParent(box);
    second->setParent(box);
    // A label that may elide takes the group's width (and is cut there); others keep their own.
    for (QWidget* line : {first, second}) {
        auto* label = qobject_cast<TextLabel*>(line);
        lines->addWidget(line, 0,
                         label != nullptr && label->elideMode() != Qt::ElideNone ? Qt::Alignment() : Qt::AlignLeft);
    }
    // The lines take what they need (and are cut when there is less); room they cannot use (a short model
    // name) stays after them rather than spreading around the symbol, which keeps to its text.
    row->addLayout(lines, 0);
    row->addStretch(1);
    box->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    box->setMinimumWidth(0);
    return box;
}

void ModelInfoBar::showState(const std::optional<TranscriptionModel>& current, ModelPageFigures::Readiness readiness,
                             const QList<ModelPageFigures::Language>& languages,
                             const std::optional<QString>& shownLanguage) {
    using Readiness = ModelPageFigures::Readiness;
    m_readiness = readiness;
    // Only a model dictation can use now is "in use"; one that is chosen but cannot run yet says what it needs.
    switch (readiness) {
    case Readiness::ready:
    case Readiness::none:
        m_currentCaption->setText(QStringLiteral("CURRENTLY USING"));
        m_currentModelSymbol->setName(QStringLiteral("checkmark.seal.fill"));
        break;
    case Readiness::notDownloaded:
        m_currentCaption->setText(QStringLiteral("NOT DOWNLOADED"));
        m_currentModelSymbol->setName(QStringLiteral("arrow.down.circle"));
        break;
    case Readiness::notInstalled:
        m_currentCaption->setText(QStringLiteral("NOT INSTALLED"));
        m_currentModelSymbol->setName(QStringLiteral("exclamationmark.triangle.fill"));
        break;
    }
    if (readiness == Readiness::none) {
        m_currentModelSymbol->setName(QStringLiteral("circle"));
    }
    if (current) {
        m_currentModel->setText(current->displayName());
        m_currentModel->setTone(QVColors::Tone::primary);
    } else {
        m_currentModel->setText(QStringLiteral("None"));
        m_currentModel->setTone(QVColors::Tone::secondary);
    }
    m_currentModel->setToolTip(m_currentModel->text());
    applyColours();

    const QSignalBlocker blocker(m_picker);
    if (languages != m_languages) {
        m_languages = languages;
        m_picker->clear();
        for (const ModelPageFigures::Language& language : m_languages) {
            m_picker->addItem(language.name, language.code);
        }
    }
    m_picker->setCurrentIndex(shownLanguage ? m_picker->findData(*shownLanguage) : -1);
    fitPickerToChoice();
}

void ModelInfoBar::fitPickerToChoice() {
    // A character to spare: the average width the combo box counts in is narrower than capitals.
    m_picker->setMinimumContentsLength(static_cast<int>(m_picker->currentText().size()) + 1);
    m_picker->view()->setMinimumWidth(m_picker->view()->sizeHintForColumn(0) +
                                      m_picker->style()->pixelMetric(QStyle::PM_ScrollBarExtent) +
                                      2 * m_picker->view()->frameWidth());
}

QString ModelInfoBar::chipText() const {
    return m_chip->text();
}

QString ModelInfoBar::machineText() const {
    return m_machine->text();
}
