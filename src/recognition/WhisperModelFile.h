#pragma once

#include <QString>

#include <optional>

// A structural check of a whisper.cpp model file ("ggml" format: header, mel filters, vocabulary, tensors).
// The library's loader reads past the end of a cut-off file without noticing and then decodes with garbage
// (or throws from inside whisper_full); walking the file first turns an incomplete download or a damaged
// copy into an ordinary load failure.
class WhisperModelFile {
public:
    // Why the file is not a complete model, or nothing when every section is there in full. Reads the
    // small sections and seeks over the tensor data, so it is cheap even for large models.
    static std::optional<QString> problem(const QString& path);
};
