#include "ui/settings/CommandLine.h"

#include "ui/common/QVColors.h"
#include "ui/common/TextLabel.h"
#include "ui/settings/PlainTextButton.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>

namespace {
constexpr qreal kCommandRadius = 4.0;
constexpr int kCommandInset = 8;
}  // namespace

CommandLine::CommandLine(const QString& command, TextStyle style, QWidget* parent)
    : InsetPanel(kCommandRadius, 1.0, true, parent),
      m_text(new TextLabel(command, style, QVColors::Tone::primary, this)) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(kCommandInset, kCommandInset / 2, kCommandInset, kCommandInset / 2);
    row->setSpacing(8);
    m_text->setTextStyle(style, QFont::Normal, FontDesign::monospaced);
    m_text->setObjectName(QStringLiteral("command"));
    // A command is read and typed whole: it keeps to one line, and the page gives it the room.
    m_text->setWordWrap(false);
    m_text->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    row->addWidget(m_text, 0, Qt::AlignTop);
    m_copy = new PlainTextButton(
        QStringLiteral("Copy"), style, [](const QPalette& palette) { return QVColors::accentForeground(palette); },
        QString(), this);
    m_copy->setObjectName(QStringLiteral("copyCommand"));
    connect(m_copy, &QAbstractButton::clicked, this, [command] { QGuiApplication::clipboard()->setText(command); });
    row->addWidget(m_copy, 0, Qt::AlignTop);
    // Copy stands right after what it copies, however wide the box is drawn.
    row->addStretch(1);
}
