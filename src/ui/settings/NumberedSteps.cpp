/*
 * Turns a list of step strings into rows of a number and words, with a command box under the words
 * where the step holds a command. The words pass through linkedText(), whose empty result means
 * there is no address and the label keeps its text as it is. The steps are fixed at construction,
 * so other steps need a new widget.
 */
#include "ui/settings/NumberedSteps.h"

#include "ui/common/LinkOpener.h"
#include "ui/common/TextLabel.h"
#include "ui/settings/CommandLine.h"

#include <QHBoxLayout>
#include <QRegularExpression>
#include <QVBoxLayout>

namespace {

// A mail address or a web address in a step's words.
const QRegularExpression kAddress(
    QStringLiteral(R"((https://[^\s]+[^\s.,;:)])|([A-Za-z0-9._%+-]+@[A-Za-z0-9.-]+\.[A-Za-z]+))"));

}  // namespace

// Copies the words piece by piece, with each address wrapped in a link. For a 7-character address
// that starts at position 8, the piece before it is the 8 characters from 0, `from` then becomes
// 15, and the rest is taken from there.
QString NumberedSteps::linkedText(const QString& words) {
    QString html;
    qsizetype from = 0;
    // The pattern does not let a web address end in a full stop, comma, semicolon, colon or
    // closing bracket, so the punctuation of the sentence stays outside the link.
    QRegularExpressionMatchIterator found = kAddress.globalMatch(words);
    if (!found.hasNext()) {
        return {};
    }
    while (found.hasNext()) {
        const QRegularExpressionMatch match = found.next();
        const QString address = match.captured(0);
        // Group 1 is the web branch of the pattern. It is empty when the mail branch matched, and
        // only then is the scheme put in front.
        const QString target = match.capturedLength(1) > 0 ? address : QStringLiteral("mailto:") + address;
        // The result is read as HTML, so every piece is escaped, the plain ones too: a bare "<" or
        // "&" in a step would otherwise be taken for markup.
        html += words.mid(from, match.capturedStart(0) - from).toHtmlEscaped();
        html += QStringLiteral("<a href=\"") + target.toHtmlEscaped() + QStringLiteral("\">") +
                address.toHtmlEscaped() + QStringLiteral("</a>");
        from = match.capturedEnd(0);
    }
    return html + words.mid(from).toHtmlEscaped();
}

NumberedSteps::NumberedSteps(const QStringList& steps, TextStyle style, QWidget* parent)
    : QWidget(parent), m_steps(steps) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    for (int i = 0; i < steps.size(); ++i) {
        auto* row = new QHBoxLayout;
        row->setSpacing(6);
        auto* number = new TextLabel(QString::number(i + 1) + QLatin1Char('.'), style, QVColors::Tone::tertiary);
        number->setAlignment(Qt::AlignRight | Qt::AlignTop);
        number->setFixedWidth(kNumberWidth);
        row->addWidget(number, 0, Qt::AlignTop);
        auto* text = new TextLabel(wordsOf(steps.at(i)), style, QVColors::Tone::secondary);
        text->setWordWrap(true);
        // An address to write to or visit opens where the desktop opens such addresses.
        if (const QString linked = linkedText(wordsOf(steps.at(i))); !linked.isEmpty()) {
            text->setTextFormat(Qt::RichText);
            text->setText(linked);
            // Lets links be reached with the keyboard and the text be selected, not only links be
            // clicked.
            text->setTextInteractionFlags(Qt::TextBrowserInteraction);
            QObject::connect(text, &QLabel::linkActivated, text,
                             [](const QString& link) { LinkOpener::open(QUrl(link)); });
        }
        text->setObjectName(QStringLiteral("step"));
        // Empty when the step has no separator; the words then take the row alone, without an
        // extra column.
        const QString command = commandOf(steps.at(i));
        if (command.isEmpty()) {
            row->addWidget(text, 1, Qt::AlignTop);
        } else {
            auto* cell = new QVBoxLayout;
            cell->setSpacing(4);
            cell->addWidget(text);
            // The box is as wide as its command and Copy, not a bar across the step.
            cell->addWidget(new CommandLine(command, style), 0, Qt::AlignLeft);
            row->addLayout(cell, 1);
        }
        column->addLayout(row);
    }
}
