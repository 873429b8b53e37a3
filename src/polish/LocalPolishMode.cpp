/*
 * Maps each polish mode to its stored name and its style text through one table, and reads the
 * user's choice from the settings. Lookups go by the mode or the name, not by position, so only
 * the first row has a fixed place. Nothing is cached: the settings are read again on each call.
 */
#include "polish/LocalPolishMode.h"

#include "cleanup/TextCharacters.h"
#include "platform/base/UserDefaults.h"

namespace {

const QString kModeKey = QStringLiteral("LocalPolishMode");
const QString kCustomInstructionsKey = QStringLiteral("LocalPolishCustomInstructions");

struct ModeText {
    LocalPolishMode mode;
    const char* rawValue;
    const char* style;  // empty for custom, whose style the user writes
};

// The raw values are also what the settings hold, so renaming one makes a choice stored under the
// old name fall back to Clean up. They must stay plain ASCII, because the lookup by name reads
// them as Latin-1 and the other direction as UTF-8.
constexpr std::array<ModeText, 6> kModes = {{
    {LocalPolishMode::cleanup, "Clean up",
     "Fix only punctuation, capitalization, and spacing, and remove filler words (um, uh) and false starts. "
     "Preserve the user's EXACT words, phrasing, word choice, and sentence structure. Do NOT rephrase, reword, "
     "summarize, shorten, or restructure - return the text verbatim apart from those mechanical fixes."},
    {LocalPolishMode::email, "Email",
     "Format as a professional email. Use paragraph breaks between ideas. Proper punctuation and capitalization."},
    {LocalPolishMode::notes, "Notes", "Use short, concise sentences. Proper punctuation. No filler."},
    {LocalPolishMode::code, "Code",
     "Preserve technical terms exactly. Use camelCase for identifiers. Use numerals for all numbers."},
    {LocalPolishMode::casual, "Casual",
     "Casual conversational tone. Standard punctuation. Use contractions naturally."},
    {LocalPolishMode::custom, "Custom", ""},
}};

const ModeText& entry(LocalPolishMode mode) {
    for (const ModeText& candidate : kModes) {
        if (candidate.mode == mode) {
            return candidate;
        }
    }
    // Reached only by a mode without a row in the table. Clean up must stay the first row for this
    // to give the careful style.
    return kModes.front();
}

}  // namespace

QString localPolishModeRawValue(LocalPolishMode mode) {
    return QString::fromUtf8(entry(mode).rawValue);
}

std::optional<LocalPolishMode> localPolishModeFromRawValue(const QString& rawValue) {
    for (const ModeText& candidate : kModes) {
        // The match is exact, case included: "Email" is found, "email" is not.
        if (rawValue == QLatin1String(candidate.rawValue)) {
            return candidate.mode;
        }
    }
    return std::nullopt;
}

LocalPolishMode currentLocalPolishMode(const UserDefaults& defaults) {
    return localPolishModeFromRawValue(defaults.string(kModeKey)).value_or(LocalPolishMode::cleanup);
}

QString localPolishModeSystemPrompt(LocalPolishMode mode, const UserDefaults& defaults) {
    if (mode == LocalPolishMode::custom) {
        const QString instructions = defaults.string(kCustomInstructionsKey);
        // Trimming serves this test alone. Instructions of nothing but spaces or line breaks count
        // as unset, so the empty style of the custom row never reaches the model.
        if (!TextCharacters::trimmedWhiteSpace(instructions).isEmpty()) {
            return instructions;
        }
        return QString::fromUtf8(entry(LocalPolishMode::cleanup).style);
    }
    return QString::fromUtf8(entry(mode).style);
}
