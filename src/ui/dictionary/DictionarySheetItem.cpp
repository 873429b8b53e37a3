#include "ui/dictionary/DictionarySheetItem.h"

DictionarySheetItem DictionarySheetItem::make(const QString& word) {
    return DictionarySheetItem{QUuid::createUuid(), word};
}
