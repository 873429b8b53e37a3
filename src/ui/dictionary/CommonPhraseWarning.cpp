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

void CommonPhraseWarning::check(const QStringList& triggers) {
    std::optional<QString> variant = WordReplacementService::riskyCommonPhrase(triggers);
    if (variant && m_wording == Wording::shortcut && variant->toLower().startsWith(QStringLiteral("my "))) {
        variant.reset();
    }
    if (variant) {
        m_label->setText(text(*variant, m_wording));
    }
    setVisible(variant.has_value());
}

QString CommonPhraseWarning::text() const {
    return isHidden() ? QString() : m_label->text();
}

void CommonPhraseWarning::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (Appearance::isPaletteChange(event)) {
        recolour();
    }
}

void CommonPhraseWarning::recolour() {
    const QColor orange = QVColors::hue(QVColors::Hue::orange, palette());
    m_symbol->setColour(orange);
    m_label->setColour(orange);
}
