#include "ui/common/BalancedLines.h"

#include <QFontMetrics>
#include <QTextDocument>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace BalancedLines {

int width(const QFont& font, const QString& text, int width, bool rich) {
    const QFontMetrics metrics(font);
    QTextDocument document;
    if (rich) {
        // Measured as a label lays it out: its own document, no margin, bold words as wide as they are.
        document.setDefaultFont(font);
        document.setDocumentMargin(0);
        document.setHtml(text);
    }
    const auto heightAt = [&](int lineWidth) {
        if (rich) {
            document.setTextWidth(lineWidth);
            return static_cast<int>(std::ceil(document.size().height()));
        }
        return metrics.boundingRect(QRect(0, 0, lineWidth, QWIDGETSIZE_MAX), Qt::TextWordWrap, text).height();
    };
    const int lines = heightAt(width);
    if (width <= 0 || lines <= heightAt(QWIDGETSIZE_MAX)) {
        return width;
    }
    // The narrowest width that keeps the number of lines, with a letter to spare for the label's own
    // layout, which breaks a line a little differently from the metrics.
    int low = 1;
    int high = width;
    while (low < high) {
        const int middle = (low + high) / 2;
        if (heightAt(middle) <= lines) {
            high = middle;
        } else {
            low = middle + 1;
        }
    }
    return std::min(width, high + metrics.averageCharWidth());
}

}  // namespace BalancedLines
