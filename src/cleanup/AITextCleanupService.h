#pragma once

#include <QCoroTask>
#include <QString>

// The hook between the word replacements and the optional polish of a dictation. No model stands behind
// it yet, so it hands every text back as it came; the hop is kept so a later cleanup model slots in
// without touching the controller. The retry path does not pass through it.
class AITextCleanupService {
public:
    // The process-wide instance, created on first use.
    static AITextCleanupService& shared();

    // There is no cleanup model: both read false.
    bool isAvailable() const { return false; }
    bool isEnabled() const { return false; }

    // Returns `text` unchanged.
    QCoro::Task<QString> cleanup(QString text) const;
    // The same pass-through for callers that cannot wait, such as the synchronous cleanup chain.
    QString cleanedText(const QString& text) const;

    AITextCleanupService(const AITextCleanupService&) = delete;
    AITextCleanupService& operator=(const AITextCleanupService&) = delete;

private:
    AITextCleanupService() = default;
};
