/*
 * Supplies the fixed list of ready-made prompts in the order their buttons take.
 */
#include "ui/settings/PromptPreset.h"

// The list is built on the first call and kept until the program ends, so the returned reference
// stays valid. Reordering the entries reorders the buttons, and the last one carries an empty
// prompt.
const QList<PromptPreset>& PromptPreset::all() {
    static const QList<PromptPreset> presets = {
        {QStringLiteral("Default"), QStringLiteral("Proper punctuation and capitalization.")},
        {QStringLiteral("Email"), QStringLiteral("Format as a professional email. Use paragraph breaks between ideas. "
                                                 "Proper punctuation and capitalization.")},
        {QStringLiteral("Notes"), QStringLiteral("Use short, concise sentences. Proper punctuation. No filler.")},
        {QStringLiteral("Code"), QStringLiteral("Preserve technical terms exactly. Use camelCase for identifiers. Use "
                                                "numerals for all numbers.")},
        {QStringLiteral("Casual"),
         QStringLiteral("Casual conversational tone. Standard punctuation. Use contractions naturally.")},
        {QStringLiteral("Custom"), QString()},
    };
    return presets;
}
