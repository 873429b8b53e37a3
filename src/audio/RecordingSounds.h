#pragma once

#include "core/RecordingSound.h"

#include <QFuture>
#include <QHash>
#include <QObject>
#include <QString>
#include <QThreadPool>
#include <QUuid>

#include <optional>

// What is known of the recordings of history entries that came to no words: whether each held sound. The
// dictation controller tells it what it found for the dictation it just finished; for any other entry (one
// made before this run) the first question about it has its recording measured (RecordingLoudness), off
// the main thread, and the answer comes with soundChanged(). Nothing is stored: the history keeps no
// such field, and measuring again after a restart costs little, since only entries without words are
// asked about. Main thread only.
class RecordingSounds : public QObject {
    Q_OBJECT

public:
    // The process's one book, shared by the controller and every view of the history.
    static RecordingSounds& shared();

    explicit RecordingSounds(QObject* parent = nullptr);
    ~RecordingSounds() override;

    // What is known of the entry's recording now. The first question about an entry the book was not
    // told of starts the measurement of the file `audioFileURL` names; until it ends (and for a file that
    // cannot be read, or no file at all) the answer is unknown. A file measured once is not measured
    // again; another file (the recording's M4A copy) is.
    RecordingSound soundOf(const QUuid& entry, const std::optional<QString>& audioFileURL);
    // What the dictation itself found: it stands, whatever a measurement under way comes to. Unknown is no
    // finding and changes nothing.
    void remember(const QUuid& entry, RecordingSound sound);
    // A measurement is under way (for tools that wait until the views have settled).
    bool isMeasuring() const { return m_measuring > 0; }

    // The recording at `path` measured on the book's worker: for the controller, which waits for it.
    QFuture<RecordingSound> measure(const QString& path);
    // Drops the measurements not yet begun and waits for the one under way (the process is ending).
    void stopMeasuring();

Q_SIGNALS:
    // What is known of the entry's recording changed.
    void soundChanged(const QUuid& entry);

private:
    struct Known {
        RecordingSound sound = RecordingSound::unknown;
        // The file measured or being measured, empty when none.
        QString measuredPath;
        bool measuring = false;
        // Told by the dictation: no measurement replaces it.
        bool told = false;
    };

    void measured(const QUuid& entry, const QString& path, RecordingSound sound);

    QHash<QUuid, Known> m_known;
    int m_measuring = 0;
    // One file at a time: a long history of entries without words is measured in turn, not all at once.
    QThreadPool m_worker;
};
