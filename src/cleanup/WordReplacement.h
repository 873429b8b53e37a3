#pragma once

#include "platform/base/Clock.h"
#include "platform/store/EntitySchema.h"
#include "platform/store/PersistentModel.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QUuid>

// One rule of the personal dictionary: any of the comma-separated variants in `originalText` is
// replaced by `replacementText`. Fields, stored under exactly these names and in this order: id,
// originalText, replacementText, dateAdded, isEnabled, sourceRaw. Only sourceRaw declares a default
// ("manual"). No field is unique: writers that must avoid duplicate triggers check for them.
class WordReplacement : public PersistentModel {
    Q_OBJECT

public:
    // Where a rule came from. The applier ignores it; the dictionary window groups by it.
    enum class Source { manual, autoLearned, dictionaryPack, shortcut };

    // "manual", "autoLearned", "dictionaryPack", "shortcut".
    static QString sourceText(Source source);
    // Unknown or empty stored texts read as manual, so such rules are listed with the user's own.
    static Source sourceFromText(const QString& text);

    // A new, unsaved rule: fresh id, both texts exactly as given (not trimmed), dateAdded = now,
    // enabled, and the source's stored text.
    WordReplacement(const QString& originalText, const QString& replacementText, Source source = Source::manual,
                    Clock& clock = Clock::system());

    static const EntitySchema& schema();

    // The triggers a trigger text holds, as every writer of rules checks them: split at commas, each
    // trimmed of spaces and tabs (a line break inside stays part of it), and only those with something
    // besides white space (a tab and a line break are no trigger); order and repeats kept.
    static QStringList triggersOf(const QString& originalText);

    QUuid id() const;
    void setId(const QUuid& id);
    QString originalText() const;
    void setOriginalText(const QString& text);
    QString replacementText() const;
    void setReplacementText(const QString& text);
    QDateTime dateAdded() const;
    void setDateAdded(const QDateTime& date);
    bool isEnabled() const;
    void setEnabled(bool enabled);
    QString sourceRaw() const;
    void setSourceRaw(const QString& text);
    Source source() const { return sourceFromText(sourceRaw()); }
    void setSource(Source source) { setSourceRaw(sourceText(source)); }

private:
    // A blank record for the store to fill with a stored row.
    WordReplacement();
};
