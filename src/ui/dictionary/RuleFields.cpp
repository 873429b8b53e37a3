#include "ui/dictionary/RuleFields.h"

#include "cleanup/TextCharacters.h"
#include "cleanup/WordReplacement.h"

#include <QLocale>

namespace RuleFields {

QStringList triggers(const QString& originalText) {
    return WordReplacement::triggersOf(originalText);
}

bool isReplacementTooLong(const QString& replacementText) {
    return TextCharacters::hasAtLeastCharacters(replacementText, kMaximumReplacementCharacters + 1);
}

Problem check(const QString& originalText, const QString& replacementText) {
    if (triggers(originalText).isEmpty()) {
        return Problem::noTrigger;
    }
    if (TextCharacters::trimmedSpacesAndTabs(replacementText).isEmpty()) {
        return Problem::noReplacement;
    }
    if (isReplacementTooLong(replacementText)) {
        return Problem::replacementTooLong;
    }
    return Problem::none;
}

QString describe(Problem problem) {
    switch (problem) {
    case Problem::noTrigger:
        return QStringLiteral("no original");
    case Problem::noReplacement:
        return QStringLiteral("no replacement");
    case Problem::replacementTooLong:
        return QStringLiteral("a replacement longer than %1 characters")
            .arg(QLocale().toString(kMaximumReplacementCharacters));
    case Problem::none:
        break;
    }
    return {};
}

QString replacementTooLongMessage() {
    return QStringLiteral("The replacement is longer than %1 characters.")
        .arg(QLocale().toString(kMaximumReplacementCharacters));
}

}  // namespace RuleFields
