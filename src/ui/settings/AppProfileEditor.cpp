#include "ui/settings/AppProfileEditor.h"

#include "insertion/AppProfileManager.h"
#include "ui/common/Divider.h"
#include "ui/common/QVColors.h"
#include "ui/common/SegmentedPicker.h"
#include "ui/common/TextLabel.h"
#include "ui/common/TextStyle.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int kPickerWidth = 180;
constexpr int kPromptHeight = 50;
constexpr int kPromptPadding = 6;
constexpr qreal kPromptRadius = 6.0;

// The prompt's field: the control background, rounded, with the text inset.
class PromptFrame : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), kPromptRadius, kPromptRadius);
        painter.fillPath(shape, palette().color(QPalette::Base));
        painter.setPen(QPen(QVColors::tone(QVColors::Tone::quaternary, palette()), 1.0));
        painter.drawPath(shape);
    }
};

// "Save": the accent's filled button at the small size.
class ProminentButton : public QPushButton {
public:
    using QPushButton::QPushButton;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QColor fill = QVColors::accent(palette());
        if (isDown()) {
            fill = fill.darker(115);
        }
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 5, 5);
        painter.setPen(palette().color(QPalette::HighlightedText));
        painter.drawText(rect(), Qt::AlignCenter, text());
        if (hasFocus() && window()->testAttribute(Qt::WA_KeyboardFocusChange)) {  // keyboard focus only
            painter.setPen(QPen(QVColors::withAlpha(fill, 0.5), 2.0));
            painter.setBrush(Qt::NoBrush);
            painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 5, 5);
        }
    }
    QSize sizeHint() const override {
        const QFontMetrics metrics(font());
        // The room around the words grows with a larger desktop font, as every button's does.
        return {metrics.horizontalAdvance(text()) + TextStyles::scaled(20), metrics.height() + TextStyles::scaled(8)};
    }
};

}  // namespace

AppProfileEditor::AppProfileEditor(const DetectedApp& app, AppProfileManager& manager, QWidget* parent)
    : QWidget(parent), m_app(app), m_manager(manager) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    layout->addWidget(new Divider(Qt::Horizontal, this));

    m_trailingSpace = triToggle(addSpaceAfterPaste);
    m_smartInsert = triToggle(smartInsertLabel);
    m_fillerWords = triToggle(removeFillerWords);

    auto* promptColumn = new QVBoxLayout;
    promptColumn->setSpacing(4);
    m_useCustomPrompt = new QCheckBox(customPromptLabel, this);
    TextStyles::apply(m_useCustomPrompt, TextStyle::subheadline);
    promptColumn->addWidget(m_useCustomPrompt, 0, Qt::AlignLeft);
    m_promptFrame = new PromptFrame(this);
    m_promptFrame->setFixedHeight(TextStyles::scaled(kPromptHeight) + 2 * kPromptPadding);
    auto* frameLayout = new QVBoxLayout(m_promptFrame);
    frameLayout->setContentsMargins(kPromptPadding, kPromptPadding, kPromptPadding, kPromptPadding);
    m_customPrompt = new QPlainTextEdit(m_promptFrame);
    // A prompt is prose, written in the words of the text it guides: the text font, as every field has.
    TextStyles::apply(m_customPrompt, TextStyle::callout);
    m_customPrompt->setFrameShape(QFrame::NoFrame);
    m_customPrompt->viewport()->setAutoFillBackground(false);  // the frame's background shows
    m_customPrompt->setAutoFillBackground(false);
    m_customPrompt->setAccessibleName(customPromptLabel);
    frameLayout->addWidget(m_customPrompt);
    m_promptFrame->setVisible(false);
    promptColumn->addWidget(m_promptFrame);
    layout->addLayout(promptColumn);
    connect(m_useCustomPrompt, &QCheckBox::toggled, m_promptFrame, &QWidget::setVisible);

    auto* buttons = new QHBoxLayout;
    // A bordered button: words alone beside the filled "Save" would not read as something to press.
    m_reset = new QPushButton(QStringLiteral("Reset to Defaults"), this);
    m_save = new ProminentButton(QStringLiteral("Save"), this);
    for (QPushButton* button : {m_reset, m_save}) {
        TextStyles::apply(button, TextStyle::caption);
        button->setCursor(Qt::PointingHandCursor);
    }
    // Side by side, the bordered and the filled button stand equally tall.
    const int buttonHeight = std::max(m_reset->sizeHint().height(), m_save->sizeHint().height());
    for (QPushButton* button : {m_reset, m_save}) {
        button->setFixedHeight(buttonHeight);
    }
    buttons->addWidget(m_reset);
    buttons->addStretch();
    buttons->addWidget(m_save);
    layout->addLayout(buttons);
    connect(m_reset, &QPushButton::clicked, this, &AppProfileEditor::resetToDefaults);
    connect(m_save, &QPushButton::clicked, this, &AppProfileEditor::saveProfile);

    loadProfile();
}

QString AppProfileEditor::text(TriState state) {
    switch (state) {
    case TriState::inherit:
        return QStringLiteral("Default");
    case TriState::on:
        return QStringLiteral("On");
    case TriState::off:
        break;
    }
    return QStringLiteral("Off");
}

AppProfileEditor::TriState AppProfileEditor::fromFlag(const std::optional<bool>& flag) {
    if (!flag) {
        return TriState::inherit;
    }
    return *flag ? TriState::on : TriState::off;
}

std::optional<bool> AppProfileEditor::toFlag(TriState state) {
    switch (state) {
    case TriState::inherit:
        return std::nullopt;
    case TriState::on:
        return true;
    case TriState::off:
        break;
    }
    return false;
}

SegmentedPicker* AppProfileEditor::triToggle(const QString& label) {
    auto* row = new QHBoxLayout;
    row->addWidget(new TextLabel(label, TextStyle::subheadline, QVColors::Tone::primary, this), 0, Qt::AlignVCenter);
    row->addStretch();
    auto* picker =
        new SegmentedPicker({text(TriState::inherit), text(TriState::on), text(TriState::off)}, kPickerWidth, this);
    picker->setObjectName(label);
    picker->setAccessibleName(label);
    row->addWidget(picker, 0, Qt::AlignVCenter);
    static_cast<QVBoxLayout*>(layout())->addLayout(row);
    return picker;
}

SegmentedPicker* AppProfileEditor::picker(const QString& label) const {
    for (SegmentedPicker* each : {m_trailingSpace, m_smartInsert, m_fillerWords}) {
        if (each->objectName() == label) {
            return each;
        }
    }
    return nullptr;
}

QAbstractButton* AppProfileEditor::resetButton() const {
    return m_reset;
}

QAbstractButton* AppProfileEditor::saveButton() const {
    return m_save;
}

void AppProfileEditor::setTri(SegmentedPicker* picker, TriState state) {
    picker->setCurrentIndex(static_cast<int>(state));
}

AppProfileEditor::TriState AppProfileEditor::trailingSpace() const {
    return static_cast<TriState>(m_trailingSpace->currentIndex());
}

AppProfileEditor::TriState AppProfileEditor::smartInsert() const {
    return static_cast<TriState>(m_smartInsert->currentIndex());
}

AppProfileEditor::TriState AppProfileEditor::fillerWords() const {
    return static_cast<TriState>(m_fillerWords->currentIndex());
}

bool AppProfileEditor::useCustomPrompt() const {
    return m_useCustomPrompt->isChecked();
}

QString AppProfileEditor::customPrompt() const {
    return m_customPrompt->toPlainText();
}

void AppProfileEditor::loadProfile() {
    const std::optional<AppProfile> stored = m_manager.profile(m_app.bundleID);
    if (!stored) {
        return;
    }
    setTri(m_trailingSpace, fromFlag(stored->appendTrailingSpace));
    setTri(m_smartInsert, fromFlag(stored->smartInsertEnabled));
    setTri(m_fillerWords, fromFlag(stored->removeFillerWords));
    if (stored->transcriptionPrompt) {
        m_useCustomPrompt->setChecked(true);
        m_customPrompt->setPlainText(*stored->transcriptionPrompt);
    }
}

AppProfile AppProfileEditor::profileToSave() const {
    return {m_app.bundleID,
            m_app.displayName,
            std::nullopt,  // no control for the preset: saving clears it
            toFlag(trailingSpace()),
            toFlag(smartInsert()),
            toFlag(fillerWords()),
            useCustomPrompt() ? std::optional<QString>(customPrompt()) : std::nullopt};
}

void AppProfileEditor::saveProfile() {
    m_manager.setProfile(profileToSave());
}

void AppProfileEditor::resetToDefaults() {
    setTri(m_trailingSpace, TriState::inherit);
    setTri(m_smartInsert, TriState::inherit);
    setTri(m_fillerWords, TriState::inherit);
    m_useCustomPrompt->setChecked(false);
    m_customPrompt->clear();
    m_manager.resetProfile(m_app.bundleID);
}
