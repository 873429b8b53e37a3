#pragma once

#include <QDateTime>
#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <QVariantList>

#include <optional>

class Transcription;

// What a history row shows of one entry, read from the store as plain values: listing thousands of
// entries this way costs no record objects (the context would keep every one it hands out).
struct TranscriptionSummary {
    QUuid id;
    QString text;
    QDateTime timestamp;
    double duration = 0;
    std::optional<QString> transcriptionModelName;
    std::optional<double> transcriptionDuration;
    std::optional<QString> transcriptionStatus;
    // The recording's URL text, kept only for an entry without words: what is told of it depends on
    // what its recording held.
    std::optional<QString> audioFileURL;
    // Read from a record whose values the store has not taken yet (the disk is full).
    bool notSavedYet = false;

    // The entry fields to fetch, in the order fromValues() reads them.
    static const QStringList& fields();
    static TranscriptionSummary fromValues(const QVariantList& values);
    // The record's present values, and whether they wait for the store.
    static TranscriptionSummary fromRecord(const Transcription& record);

    bool operator==(const TranscriptionSummary& other) const = default;
};

Q_DECLARE_METATYPE(TranscriptionSummary)
