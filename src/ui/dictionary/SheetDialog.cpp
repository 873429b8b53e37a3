#include "ui/dictionary/SheetDialog.h"

#include "ui/common/Appearance.h"
#include "ui/common/ButtonStyle.h"
#include "ui/common/LayoutHeight.h"
#include "ui/common/QVColors.h"
#include "ui/common/TextLabel.h"
#include "ui/common/TextStyle.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

SheetDialog::SheetDialog(const QString& windowTitle, int width, int margin, int spacing, QWidget* parent)
    : QDialog(parent),
      m_column(new QVBoxLayout(this)),
      // The sheet's own from the start: a sheet that never places its message line still frees it.
      m_error(new TextLabel(QString(), TextStyle::caption, QVColors::Tone::primary, this)) {
    setWindowTitle(windowTitle);
    setWindowModality(Qt::WindowModal);
    // Wider with a larger desktop font, as its text is: the words of a row must still fit beside each other.
    setFixedWidth(TextStyles::scaled(width));
    m_column->setContentsMargins(margin, margin, margin, margin);
    m_column->setSpacing(spacing);
    m_error->setWordWrap(true);
    m_error->hide();
}

SheetDialog::SheetDialog(const QString& windowTitle, QWidget* parent)
    : SheetDialog(windowTitle, kRuleSheetWidth, kDefaultMargin, kRuleSheetSpacing, parent) {}

QString SheetDialog::errorText() const {
    return m_error->isHidden() ? QString() : m_error->text();
}

TextLabel* SheetDialog::makeTitle(const QString& text, TextStyle style) {
    auto* title = new TextLabel(text, style);
    title->setTextStyle(style, QFont::DemiBold);
    title->setAlignment(Qt::AlignHCenter);
    return title;
}

TextLabel* SheetDialog::addTitle(const QString& text, TextStyle style) {
    TextLabel* title = makeTitle(text, style);
    m_column->addWidget(title, 0, Qt::AlignHCenter);
    return title;
}

QVBoxLayout* SheetDialog::addBlock(int spacing) {
    auto* block = new QVBoxLayout;
    block->setContentsMargins(0, 0, 0, 0);
    block->setSpacing(spacing);
    m_column->addLayout(block);
    return block;
}

QVBoxLayout* SheetDialog::addFieldBlock(const QString& label) {
    QVBoxLayout* block = addBlock(kRuleFieldSpacing);
    block->addWidget(new TextLabel(label, TextStyle::headline));
    return block;
}

void SheetDialog::showError(const QString& message) {
    m_error->setColour(QVColors::hue(QVColors::Hue::red, palette()));
    m_error->setText(message);
    m_error->show();
    fitHeight();
}

QHBoxLayout* SheetDialog::addButtonRow(QPushButton* cancel, QPushButton* primary) {
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(cancel);
    row->addStretch(1);
    row->addWidget(primary);
    m_column->addLayout(row);
    // Return presses the default button only, and only while it is enabled; Escape always cancels.
    cancel->setAutoDefault(false);
    primary->setAutoDefault(false);
    primary->setDefault(true);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    return row;
}

QLineEdit* SheetDialog::makeField(const QString& placeholder) {
    auto* field = new QLineEdit;
    field->setPlaceholderText(placeholder);
    field->setFont(TextStyles::font(TextStyle::body));
    field->setClearButtonEnabled(false);
    return field;
}

QPushButton* SheetDialog::makeProminentButton(const QString& text, const QString& symbol) {
    auto* button = new QPushButton(text);
    button->setProperty("symbol", symbol);
    m_prominent.push_back(button);
    restyleButtons();
    return button;
}

QPushButton* SheetDialog::makePlainButton(const QString& text) {
    auto* button = new QPushButton(text);
    m_plain.push_back(button);
    restyleButtons();
    return button;
}

void SheetDialog::restyleButtons() {
    for (QPushButton* button : std::as_const(m_prominent)) {
        const QString symbol = button->property("symbol").toString();
        if (symbol.isEmpty()) {
            ButtonStyle::prominent(button, QVColors::accent(palette()), ButtonStyle::Size::regular);
        } else {
            ButtonStyle::prominent(button, QVColors::accent(palette()), ButtonStyle::Size::regular, symbol);
        }
    }
    for (QPushButton* button : std::as_const(m_plain)) {
        ButtonStyle::bordered(button, ButtonStyle::Size::regular);
    }
}

void SheetDialog::fitHeight() {
    setFixedHeight(LayoutHeight::atWidth(layout(), width()));
}

void SheetDialog::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    if (Appearance::isPaletteChange(event)) {
        restyleButtons();
        if (!m_error->isHidden()) {
            m_error->setColour(QVColors::hue(QVColors::Hue::red, palette()));
        }
    }
}

void SheetDialog::showEvent(QShowEvent* event) {
    fitHeight();
    QDialog::showEvent(event);
}
