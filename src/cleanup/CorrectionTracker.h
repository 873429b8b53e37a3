#pragma once

#include "cleanup/ReplacementSuggestion.h"
#include "platform/base/Clock.h"
#include "platform/desktop/Accessibility.h"
#include "platform/store/ModelContext.h"

#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

class ApplicationWorkspace;
class CorrectionApprovalPresenter;

// Learns dictionary rules from the corrections the user makes by hand in text we just inserted. At each
// recording start it captures the focused text field of the frontmost program (which also feeds smart
// insert); after a paste it remembers the text; at the next recording start, or 45 s after the paste, it
// reads the field back, compares it word by word with what was pasted and asks the user whether to learn
// the substitutions ("Learn: cubernetes → kubernetes?"). Nothing is stored without a Yes. Main thread.
//
// Each capture has a generation. A paste belongs to the capture it went into, and its check reads that
// field and, when it ends, forgets only that capture and that paste: a newer capture (the recording that
// started the check) and a newer paste survive it. Password fields are never captured nor read, and no
// text of a field or of a dictation reaches the log.
class CorrectionTracker : public QObject {
    Q_OBJECT

public:
    struct Services {
        Accessibility& accessibility;
        ApplicationWorkspace& workspace;
        Clock& clock;
        // Whether our keys reach the frontmost program (logged with each capture).
        std::function<bool()> isTrusted;
        // Who asks the user; the installed presenter when null.
        CorrectionApprovalPresenter* presenter = nullptr;
    };

    static constexpr double kCaptureDelaySeconds = 0.1;
    static constexpr double kAutoCheckSeconds = 45.0;
    static constexpr double kMaxPasteAgeSeconds = 600.0;
    static constexpr double kMinimumWordShare = 0.3;
    static constexpr qsizetype kRegionLengthDifference = 20;
    // The field read back for a check: larger ones are no text we pasted into.
    static constexpr qsizetype kMaxReadBackCharacters = 200000;

    explicit CorrectionTracker(Services services, QObject* parent = nullptr);

    static CorrectionTracker& shared();

    // Captures the focused field 100 ms from now.
    void captureFocusedElement();
    // Remembers inserted text for the check; nothing without a captured field.
    void trackPaste(const QString& text);
    // Reads the field back and proposes what the user corrected.
    void checkForCorrections(ModelContext& context);
    // Forgets the remembered paste and the capture, and cancels the automatic check.
    void clear();

    // The field captured at the last recording start, for smart insert.
    const AccessibleElementRef& lastFocusedElement() const { return m_lastFocusedElement; }
    const std::optional<QString>& lastAppBundleID() const { return m_lastAppBundleID; }
    const std::optional<QString>& lastPastedText() const { return m_lastPastedText; }
    ModelContext* storedModelContext() const { return m_storedModelContext; }
    void setStoredModelContext(ModelContext* context);

    // Called after every successful capture with the application's identifier: smart insert reads the
    // field's sentence context there.
    void setCaptureHandler(std::function<void(const std::optional<QString>&)> handler);

    // Where the pasted text sits in a longer field: found by its first three words, else by the field's
    // last words (how many, then, in `tailWords`).
    struct Region {
        qsizetype start = 0;
        qsizetype length = 0;
        std::optional<qsizetype> tailWords;
    };
    static std::optional<Region> findPastedRegion(const QString& text, const QString& original);
    // The proposals for what changed from `original` to `current`, and why none when there are none.
    enum class Verdict { learn, empty, unchanged, notACorrection, regionNotFound, identical, complex, nothingNew };
    struct Assessment {
        Verdict verdict = Verdict::empty;
        QList<ReplacementSuggestion> suggestions;  // the new ones, when the verdict is learn
        int sharePercent = 0;                      // of the pasted words still in the field
        qsizetype substitutions = 0;
        std::optional<qsizetype> tailWords;  // the region was found by the field's last words
    };
    static Assessment assess(const QString& pasted, const QString& readBack, ModelContext& context);

private:
    QCoro::Task<> performCapture(quint64 request);
    QCoro::Task<> readBack(AccessibleElementRef element, QString pastedText, quint64 captureGeneration,
                           quint64 pasteGeneration);
    void completeCorrectionCheck(const std::optional<QString>& readBack, const QString& pastedText,
                                 quint64 captureGeneration, quint64 pasteGeneration);
    void showApprovalToast(const QList<ReplacementSuggestion>& suggestions, const QString& summary);
    // The user's Yes: stores the proposals through the context current now.
    void commitApproved(const QList<ReplacementSuggestion>& suggestions);
    void forgetCapture();
    // Ends a check: forgets its paste and its capture unless newer ones took their place.
    void clearAfterCheck(quint64 captureGeneration, quint64 pasteGeneration);
    CorrectionApprovalPresenter& presenter() const;

    Services m_services;
    AccessibleElementRef m_lastFocusedElement;
    std::optional<QString> m_lastAppBundleID;
    std::optional<QString> m_lastPastedText;
    std::optional<Clock::Instant> m_lastPasteTime;
    AccessibleElementRef m_pastedElement;  // the field the remembered paste went into
    ScheduledCall m_autoCheckTask;
    QPointer<ModelContext> m_storedModelContext;
    std::function<void(const std::optional<QString>&)> m_captureHandler;
    bool m_accessibilitySwitchedOn = false;

    quint64 m_captureRequests = 0;
    quint64 m_captureGeneration = 0;
    quint64 m_pasteCaptureGeneration = 0;  // the capture the remembered paste belongs to
    quint64 m_pasteGeneration = 0;
};
