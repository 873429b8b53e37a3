#include "ui/common/LineClamp.h"

#include <QFontMetrics>
#include <QStringList>
#include <QTextLayout>

namespace LineClamp {

QString clamp(const QString& text, const QFont& font, int width, int maxLines) {
    // Line breaks in the text are lines of their own; the layout knows them as line separators.
    QString laidOut = text;
    laidOut.replace(QLatin1Char('\n'), QChar::LineSeparator);
    const QFontMetrics metrics(font);
    QTextLayout layout(laidOut, font);
    layout.beginLayout();
    QStringList lines;
    for (int line = 0; line < maxLines; ++line) {
        QTextLine textLine = layout.createLine();
        if (!textLine.isValid()) {
            break;
        }
        textLine.setLineWidth(width);
        const int start = textLine.textStart();
        const int end = start + textLine.textLength();
        if (line == maxLines - 1 && end < laidOut.size()) {
            // The last line shown ends with the platform's truncation mark.
            QString rest = laidOut.mid(start);
            rest.replace(QChar::LineSeparator, QLatin1Char(' '));
            lines << metrics.elidedText(rest, Qt::ElideRight, width);
        } else {
            QString shown = laidOut.mid(start, textLine.textLength());
            shown.remove(QChar::LineSeparator);
            lines << shown.trimmed();
        }
    }
    layout.endLayout();
    return lines.join(QLatin1Char('\n'));
}

}  // namespace LineClamp
