#include "platform/desktop/Graphemes.h"

#include <QTextBoundaryFinder>

namespace Graphemes {

std::vector<std::u32string> of(const QString& text) {
    std::vector<std::u32string> characters;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype start = 0;
    while (finder.toNextBoundary() != -1) {
        const qsizetype end = finder.position();
        const QList<uint> codePoints = text.mid(start, end - start).toUcs4();
        characters.emplace_back(codePoints.cbegin(), codePoints.cend());
        start = end;
    }
    return characters;
}

}  // namespace Graphemes
