#include "ui/common/ConfirmationSheet.h"

#include "ui/common/Appearance.h"
#include "ui/common/LayoutHeight.h"
#include "ui/common/QVColors.h"
#include "ui/common/SymbolView.h"
#include "ui/common/TextLabel.h"
#include "ui/common/TextStyle.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Design sizes, grown with the desktop font like the text beside them.
constexpr int kWidth = 440;
constexpr int kMargin = 24;
constexpr int kBottomMargin = 20;
constexpr int kSymbolSize = 32;
constexpr int kSymbolGap = 16;
constexpr int kTitleGap = 6;
constexpr int kButtonsGap = 20;
constexpr int kButtonMinimumWidth = 84;

const QString kCancel = QStringLiteral("Cancel");
const QString kOk = QStringLiteral("OK");

// A button that acts without closing the sheet, in the sheet's type.
QPushButton* plainButton(const QString& text) {
    auto* button = new QPushButton(text);
    button->setAutoDefault(false);
    button->setFont(TextStyles::font(TextStyle::body));
    button->setMinimumWidth(TextStyles::scaled(kButtonMinimumWidth));
    return button;
}

}  // namespace

ConfirmationSheet::ConfirmationSheet(Kind kind, QWidget* parent, const QString& title, const QString& message,
                                     const QString& actionText, const QString& cancelText)
    : QDialog(parent),
      m_kind(kind),
      m_symbol(new SymbolView(
          kind == Kind::notice ? QStringLiteral("info.circle.fill") : QStringLiteral("exclamationmark.triangle.fill"),
          kSymbolSize)),
      m_title(new TextLabel(title, TextStyle::title3)),
      m_message(new TextLabel(message, TextStyle::body, QVColors::Tone::secondary)),
      m_action(new QPushButton(actionText)),
      m_buttonRow(new QHBoxLayout) {
    setWindowTitle(title.isEmpty() ? QApplication::applicationDisplayName() : title);
    setWindowModality(Qt::WindowModal);
    setFixedWidth(TextStyles::scaled(kWidth));

    m_title->setTextStyle(TextStyle::title3, QFont::DemiBold);
    m_title->setWordWrap(true);
    m_title->setTextFormat(Qt::PlainText);
    m_title->setVisible(!title.isEmpty());
    m_message->setWordWrap(true);
    m_message->setTextFormat(Qt::PlainText);
    // A message standing alone is the sheet's words, not a note under a title.
    if (title.isEmpty()) {
        m_message->setTone(QVColors::Tone::primary);
    }

    auto* words = new QVBoxLayout;
    words->setContentsMargins(0, 0, 0, 0);
    words->setSpacing(TextStyles::scaled(kTitleGap));
    words->addWidget(m_title);
    words->addWidget(m_message);
    words->addStretch(1);

    auto* top = new QHBoxLayout;
    top->setContentsMargins(0, 0, 0, 0);
    top->setSpacing(TextStyles::scaled(kSymbolGap));
    top->addWidget(m_symbol, 0, Qt::AlignTop);
    top->addLayout(words, 1);

    QHBoxLayout* row = m_buttonRow;
    row->setContentsMargins(0, 0, 0, 0);
    if (kind == Kind::confirmation) {
        m_cancel = new QPushButton(cancelText.isEmpty() ? kCancel : cancelText);
        m_cancel->setObjectName(QStringLiteral("cancel"));
        row->addWidget(m_cancel);
        m_buttons << m_cancel;
        connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    }
    row->addStretch(1);
    m_action->setObjectName(kind == Kind::confirmation ? QStringLiteral("destructive") : QStringLiteral("ok"));
    row->addWidget(m_action);
    m_buttons << m_action;
    connect(m_action, &QPushButton::clicked, this, [this] {
        m_confirmed = true;
        Q_EMIT confirmed();
        accept();
    });

    // Return lands on the safe choice: Cancel where something would be destroyed, else the one button. The
    // default stays where it is put, whichever button has the focus.
    for (QPushButton* button : std::as_const(m_buttons)) {
        button->setAutoDefault(false);
        button->setFont(TextStyles::font(TextStyle::body));
        button->setMinimumWidth(TextStyles::scaled(kButtonMinimumWidth));
    }
    QPushButton* safe = m_cancel != nullptr ? m_cancel : m_action;
    safe->setDefault(true);

    auto* column = new QVBoxLayout(this);
    const int margin = TextStyles::scaled(kMargin);
    column->setContentsMargins(margin, margin, margin, TextStyles::scaled(kBottomMargin));
    column->setSpacing(TextStyles::scaled(kButtonsGap));
    column->addLayout(top);
    column->addLayout(row);
    restyle();
}

ConfirmationSheet* ConfirmationSheet::confirmation(QWidget* parent, const QString& title, const QString& message,
                                                   const QString& destructiveButton, const QString& cancelButton) {
    return new ConfirmationSheet(Kind::confirmation, parent, title, message, destructiveButton, cancelButton);
}

ConfirmationSheet* ConfirmationSheet::notice(QWidget* parent, const QString& title, const QString& message) {
    return new ConfirmationSheet(Kind::notice, parent, title, message, kOk);
}

ConfirmationSheet* ConfirmationSheet::warning(QWidget* parent, const QString& title, const QString& message,
                                              const QString& button) {
    return new ConfirmationSheet(Kind::warning, parent, title, message, button);
}

bool ConfirmationSheet::ask(QWidget* parent, const QString& title, const QString& message,
                            const QString& destructiveButton) {
    ConfirmationSheet sheet(Kind::confirmation, parent, title, message, destructiveButton);
    sheet.exec();
    return sheet.wasConfirmed();
}

QString ConfirmationSheet::title() const {
    return m_title->text();
}

QString ConfirmationSheet::message() const {
    return m_message->text();
}

void ConfirmationSheet::setMessage(const QString& message) {
    m_message->setText(message);
    if (isVisible()) {
        fitHeight();
    }
}

QPushButton* ConfirmationSheet::addTrailingButton(const QString& text) {
    QPushButton* button = plainButton(text);
    m_buttonRow->insertWidget(m_buttonRow->indexOf(m_action), button);
    m_buttons.insert(m_buttons.indexOf(m_action), button);
    return button;
}

QPushButton* ConfirmationSheet::addLeadingButton(const QString& text) {
    QPushButton* button = plainButton(text);
    const auto leading = static_cast<int>(
        std::count_if(m_buttons.cbegin(), m_buttons.cend(), [this](QPushButton* each) { return each != m_action; }));
    m_buttonRow->insertWidget(leading, button);
    m_buttons.insert(leading, button);
    return button;
}

QPushButton* ConfirmationSheet::button(const QString& text) const {
    const auto found = std::find_if(m_buttons.cbegin(), m_buttons.cend(),
                                    [&text](const QPushButton* button) { return button->text() == text; });
    return found != m_buttons.cend() ? *found : nullptr;
}

QPushButton* ConfirmationSheet::defaultButton() const {
    const auto found =
        std::find_if(m_buttons.cbegin(), m_buttons.cend(), [](const QPushButton* button) { return button->isDefault(); });
    return found != m_buttons.cend() ? *found : nullptr;
}

void ConfirmationSheet::restyle() {
    const QPalette colours = palette();
    m_symbol->setColour(QVColors::hue(m_kind == Kind::notice ? QVColors::Hue::blue : QVColors::Hue::orange, colours));
    if (m_kind == Kind::confirmation) {
        // The action that destroys is marked by its red word on the plain plate; the filled plate is the
        // default's.
        QPalette red = m_action->palette();
        red.setColor(QPalette::ButtonText, QVColors::hue(QVColors::Hue::red, colours));
        m_action->setPalette(red);
    }
}

void ConfirmationSheet::fitHeight() {
    setFixedHeight(LayoutHeight::atWidth(layout(), width()));
}

void ConfirmationSheet::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    if (Appearance::isPaletteChange(event) && m_action != nullptr) {
        restyle();
    }
}

void ConfirmationSheet::showEvent(QShowEvent* event) {
    fitHeight();
    QDialog::showEvent(event);
}
