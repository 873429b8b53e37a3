#pragma once

#include <QString>

#include <functional>
#include <optional>

class ModelContext;
class WordReplacementService;

// The cleanup every dictation and every retry runs between recognition and polish, in one place so the
// controller, the retry and the command-line tool cannot drift apart. In order:
//   1. the output filter, with the application the dictation belongs to;
//   2. spoken numbers, only when the filter left any text;
//   3. the caller's cancel check: a cancelled dictation ends here, with nothing;
//   4. white space and line breaks trimmed from both ends;
//   5. the paragraph formatter, when formatting is on;
//   6. numbered lists;
//   7. the personal dictionary, when there is one;
//   8. the AI cleanup hop, except on a retry.
// Polish is not part of it: it is optional, asynchronous and runs after.
//
// Runs on the main thread (the filter reads the main-thread filler list, the dictionary its context).
class CleanupChain {
public:
    CleanupChain() = delete;

    struct Options {
        // The application frontmost when the recording started; decides filler removal for that app.
        // A retry has none, whatever is given here.
        std::optional<QString> appBundleID;
        // "IsTextFormattingEnabled" as the caller read it (on by default in the app).
        bool formattingEnabled = true;
        // The paragraph formatter; the recognition library has it (WhisperTextFormatter::format). When
        // empty, step 5 is skipped even with formatting on.
        std::function<QString(const QString&)> paragraphFormatter;
        // The store whose enabled replacement rules apply; none skips the dictionary.
        ModelContext* dictionary = nullptr;
        // The service that applies the rules; none means the shared one.
        WordReplacementService* replacements = nullptr;
        // A retry: no application, and no AI cleanup hop.
        bool isRetry = false;
        // Asked exactly once, after the filter and the numbers (the moment the controller takes its
        // recognition time); true ends the chain with no text.
        std::function<bool()> isCancelled;
    };

    // The cleaned text (possibly empty, when the filter dropped the output); nothing when cancelled.
    static std::optional<QString> run(const QString& raw, const Options& options);
};
