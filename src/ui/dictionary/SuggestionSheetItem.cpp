/*
 * Pairs the given suggestions with a newly made random id.
 */
#include "ui/dictionary/SuggestionSheetItem.h"

SuggestionSheetItem SuggestionSheetItem::make(QList<ReplacementSuggestion> suggestions) {
    return SuggestionSheetItem{QUuid::createUuid(), std::move(suggestions)};
}
