#pragma once

#include "ui/common/QVColors.h"

#include <QString>

#include <vector>

class WordReplacement;

// One collapsible section of the dictionary page's grouped view: its header (symbol, title, count) and
// the rules it holds, in the order shown.
struct DictionarySection {
    // "recent", "manual", "older", or "pack:" followed by the pack's id.
    QString key;
    QString title;
    QString icon;
    QVColors::Hue iconHue = QVColors::Hue::blue;
    qreal iconOpacity = 1.0;
    bool isExpanded = false;
    // Enabled and disabled alike; the count is their number, folded or not.
    std::vector<WordReplacement*> rules;

    int count() const { return static_cast<int>(rules.size()); }
    // The pack's id for a pack section, empty for the three fixed ones.
    QString packId() const {
        static const QString prefix = QStringLiteral("pack:");
        return key.startsWith(prefix) ? key.mid(prefix.size()) : QString();
    }
};
