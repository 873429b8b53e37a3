#pragma once

class ModelContext;
class TranscriptionState;

// Second chances on the newest history entry, for the extra shortcuts and the tray menu: paste its
// text again, or recognise its audio again and paste the new result. Static operations only.
class LastTranscriptionService {
public:
    LastTranscriptionService() = delete;

    static void pasteLastTranscription(ModelContext& context);
    static void retryLastTranscription(ModelContext& context, TranscriptionState& transcriptionState);
};
