#include "ui/dictionary/CommonPhraseWarning.h"

#include "cleanup/WordReplacementService.h"
#include "ui/common/Appearance.h"
#include "ui/common/QVColors.h"
#include "ui/common/SymbolView.h"
#include "ui/common/TextLabel.h"
#include "ui/common/TextStyle.h"

#include <QHBoxLayout>

namespace {
constexpr int kSpacing = 4;
}  // namespace

CommonPhraseWarning::CommonPhraseWarning(Wording wording, QWidget* parent)
    : QWidget(parent),
      m_wording(wording),
      m_symbol(
          new SymbolView(QStringLiteral("exclamationmark.triangle.fill"), TextStyle::caption)),
      m_label(new TextLabel(QString(), TextStyle::caption)) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(kSpacing);
    row->addWidget(m_symbol, 0, Qt::AlignTop);
    m_label->setWordWrap(true);
    row->addWidget(m_label, 1);
    recolour();
    hide();
}

QString CommonPhraseWarning::text(const QString& variant, Wording wording) {
    const QString warning =
        QStringLiteral("“") + variant + QStringLiteral("” is a common phrase — it may fire during normal speech. ");
    if (wording == Wording::shortcut) {
        return warning + QStringLiteral("Consider “insert ") + variant + QStringLiteral("”.");
    }
    return warning + QStringLiteral("Consider a more specific original.");
}

void CommonPhraseWarning::setWording(Wording wording) {
    m_wording = wording;
}

std::optional<QString> CommonPhraseWarning::riskyTrigger(const QStringList& triggers, Wording wording) {
    std::optional<QString> variant = WordReplacementService::riskyCommonPhrase(triggers);
    if (variant && wording == Wording::shortcut && WordReplacementService::prefixesShortcutTrigger(*variant)) {
        variant.reset();
    }
    return variant;
}

QString CommonPhraseWarning::noteText(const QString& keyword) {
    return QStringLiteral("When Quelvox next starts, this keyword becomes “insert ") + keyword +
           QStringLiteral("”, so it won’t fire mid-sentence.");
}

void CommonPhraseWarning::check(const QStringList& triggers) {
    const std::optional<QString> variant = riskyTrigger(triggers, m_wording);
    // The launch puts "insert " in front of a whole keyword that begins with "my ", whatever follows.
    std::optional<QString> renamed;
    const QString keyword = triggers.join(QStringLiteral(", ")).trimmed();
    if (!variant && m_wording == Wording::shortcut && WordReplacementService::prefixesShortcutTrigger(keyword)) {
        renamed = keyword;
    }
    m_isNote = renamed.has_value();
    if (variant) {
        m_label->setText(text(*variant, m_wording));
    } else if (renamed) {
        m_label->setText(noteText(*renamed));
    }
    m_symbol->setName(m_isNote ? QStringLiteral("info.circle") : QStringLiteral("exclamationmark.triangle.fill"));
    recolour();
    setVisible(variant.has_value() || renamed.has_value());
}

QString CommonPhraseWarning::text() const {
    return isHidden() || m_isNote ? QString() : m_label->text();
}

QString CommonPhraseWarning::noteText() const {
    return isHidden() || !m_isNote ? QString() : m_label->text();
}

void CommonPhraseWarning::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (Appearance::isPaletteChange(event)) {
        recolour();
    }
}

void CommonPhraseWarning::recolour() {
    if (m_isNote) {
        m_symbol->setTone(QVColors::Tone::secondary);
        m_label->setTone(QVColors::Tone::secondary);
        return;
    }
    const QColor orange = QVColors::hue(QVColors::Hue::orange, palette());
    m_symbol->setColour(orange);
    m_label->setColour(orange);
}
