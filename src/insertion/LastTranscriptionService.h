#pragma once

class ModelContext;
class Transcription;
class TranscriptionState;

// Second chances on the newest history entry, for the extra shortcuts and the tray menu: paste its
// text again, or recognise its audio again (the controller then pastes the new result). Static
// operations only, main thread; both return before any paste or retry they start has happened.
class LastTranscriptionService {
public:
    LastTranscriptionService() = delete;

    static constexpr double kRepasteDelaySeconds = 0.15;

    // The newest entry by time, whatever its status; none when there is none or the store fails.
    static Transcription* getLastTranscription(ModelContext& context);
    static void pasteLastTranscription(ModelContext& context);
    static void retryLastTranscription(ModelContext& context, TranscriptionState& transcriptionState);
};
