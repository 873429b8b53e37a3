#include "cleanup/CorrectionTracker.h"

#include "cleanup/DictionaryLearningService.h"
#include "cleanup/TextCharacters.h"
#include "cleanup/TextDiffEngine.h"
#include "core/CorrectionApprovalPresenter.h"
#include "platform/base/Logging.h"
#include "platform/desktop/ApplicationWorkspace.h"
#include "platform/desktop/InputTrust.h"
#include "platform/desktop/KeySynthesizer.h"
#include "platform/store/ModelContext.h"

#include <QCoreApplication>
#include <QCoroFuture>
#include <QRegularExpression>
#include <QSet>

QUELVOX_LOGGING_CATEGORY(lcCorrectionTracker, "CorrectionTracker")

namespace {

// At most this many proposals are named in the question; a Yes stores all of them.
constexpr int kSummaryProposals = 3;

QStringList wordsOf(const QString& text) {
    static const QRegularExpression separators(QStringLiteral("\\s+"));
    return text.split(separators, Qt::SkipEmptyParts);
}

QSet<QString> significantWords(const QString& text) {
    QSet<QString> words;
    for (const QString& word : wordsOf(text.toLower())) {
        if (TextCharacters::characterCount(word) > 2) {
            words.insert(word);
        }
    }
    return words;
}

qint64 wholeSeconds(Clock::Duration duration) {
    return std::chrono::duration_cast<std::chrono::seconds>(duration).count();
}

}  // namespace

CorrectionTracker::CorrectionTracker(Services services, QObject* parent)
    : QObject(parent), m_services(std::move(services)) {}

CorrectionTracker& CorrectionTracker::shared() {
    static CorrectionTracker* tracker = new CorrectionTracker(
        {Accessibility::shared(), ApplicationWorkspace::shared(), Clock::system(),
         [] { return InputTrust::isTrusted(KeySynthesizer::shared(), ApplicationWorkspace::shared()); }, nullptr});
    return *tracker;
}

void CorrectionTracker::setStoredModelContext(ModelContext* context) {
    m_storedModelContext = context;
}

void CorrectionTracker::setCaptureHandler(std::function<void(const std::optional<QString>&)> handler) {
    m_captureHandler = std::move(handler);
}

CorrectionApprovalPresenter& CorrectionTracker::presenter() const {
    return m_services.presenter != nullptr ? *m_services.presenter : CorrectionApprovalPresenter::shared();
}

void CorrectionTracker::captureFocusedElement() {
    const quint64 request = ++m_captureRequests;
    m_services.clock.schedule(Clock::seconds(kCaptureDelaySeconds), this, [this, request] { performCapture(request); });
}

void CorrectionTracker::forgetCapture() {
    m_lastFocusedElement.reset();
}

QCoro::Task<> CorrectionTracker::performCapture(quint64 request) {
    const bool trusted = m_services.isTrusted ? m_services.isTrusted() : false;
    const std::optional<RunningApplication> frontmost = m_services.workspace.frontmostApplication();
    qCInfo(lcCorrectionTracker).noquote()
        << "Input trusted:" << trusted
        << "| Frontmost:" << (frontmost ? frontmost->localizedName : QStringLiteral("nil"))
        << "(" + (frontmost ? frontmost->bundleID : QStringLiteral("nil")) + ")";
    if (!frontmost) {
        qCInfo(lcCorrectionTracker) << "No frontmost app";
        forgetCapture();
        co_return;
    }
    if (frontmost->processIdentifier == QCoreApplication::applicationPid()) {
        qCInfo(lcCorrectionTracker) << "Our app is frontmost — skipping capture";
        forgetCapture();
        co_return;
    }
    if (!m_accessibilitySwitchedOn) {
        // Qt and Chromium programs expose their fields only when the session asks for it.
        m_accessibilitySwitchedOn = true;
        m_services.accessibility.enableForSession();
    }
    const QString bundleID = frontmost->bundleID;
    const FocusedElement focus = co_await m_services.accessibility.focusedElement(frontmost->processIdentifier);
    if (request != m_captureRequests) {
        co_return;  // a newer recording start captures for itself
    }
    for (const QString& step : focus.steps) {
        qCDebug(lcCorrectionTracker).noquote() << "Focused element query:" << step;
    }
    if (!focus.element) {
        qCInfo(lcCorrectionTracker).noquote()
            << "Could not capture focused element —" << focus.steps.join(QStringLiteral("; "));
        forgetCapture();
        co_return;
    }
    qCInfo(lcCorrectionTracker).noquote() << "Focused element role:" << focus.role;
    if (focus.isPassword || !focus.hasText) {
        qCInfo(lcCorrectionTracker).noquote()
            << "Focused element does not support AXValue — not a text field (role: " + focus.role + ")";
        forgetCapture();
        co_return;
    }
    m_lastFocusedElement = focus.element;
    m_lastAppBundleID = bundleID;
    ++m_captureGeneration;
    qCInfo(lcCorrectionTracker).noquote() << "Captured focused element in" << bundleID << "(role: " + focus.role + ")";
    if (m_captureHandler) {
        m_captureHandler(bundleID);
    }
}

void CorrectionTracker::trackPaste(const QString& text) {
    if (!m_lastFocusedElement) {
        qCInfo(lcCorrectionTracker) << "No captured element — skipping paste tracking";
        return;
    }
    m_lastPastedText = text;
    m_lastPasteTime = m_services.clock.monotonicNow();
    m_pastedElement = m_lastFocusedElement;
    m_pasteCaptureGeneration = m_captureGeneration;
    ++m_pasteGeneration;
    qCInfo(lcCorrectionTracker) << "Tracking paste:" << privateText(text);
    m_autoCheckTask.cancel();
    m_autoCheckTask = m_services.clock.schedule(Clock::seconds(kAutoCheckSeconds), this, [this] {
        if (!m_storedModelContext) {
            return;
        }
        qCInfo(lcCorrectionTracker) << "Auto-check timer fired";
        checkForCorrections(*m_storedModelContext);
    });
}

void CorrectionTracker::checkForCorrections(ModelContext& context) {
    m_storedModelContext = &context;
    m_autoCheckTask.cancel();
    if (!m_lastPastedText || !m_pastedElement || !m_lastPasteTime) {
        qCInfo(lcCorrectionTracker) << "No tracked paste to check";
        return;
    }
    const Clock::Duration age = m_services.clock.monotonicNow() - *m_lastPasteTime;
    if (age >= Clock::seconds(kMaxPasteAgeSeconds)) {
        qCInfo(lcCorrectionTracker).nospace() << "Paste too old (" << wholeSeconds(age) << "s) — skipping read-back";
        clearAfterCheck(m_pasteCaptureGeneration, m_pasteGeneration);
        return;
    }
    qCInfo(lcCorrectionTracker).nospace() << "Reading back AX element after " << wholeSeconds(age) << "s";
    readBack(m_pastedElement, *m_lastPastedText, m_pasteCaptureGeneration, m_pasteGeneration);
}

QCoro::Task<> CorrectionTracker::readBack(AccessibleElementRef element, QString pastedText, quint64 captureGeneration,
                                          quint64 pasteGeneration) {
    QPointer<CorrectionTracker> self(this);
    const AccessibleField field = co_await m_services.accessibility.readField(element, kMaxReadBackCharacters);
    if (!self) {
        co_return;
    }
    completeCorrectionCheck(field.readable ? field.text : std::nullopt, pastedText, captureGeneration, pasteGeneration);
}

void CorrectionTracker::completeCorrectionCheck(const std::optional<QString>& readBack, const QString& pastedText,
                                                quint64 captureGeneration, quint64 pasteGeneration) {
    ModelContext* context = m_storedModelContext;
    if (context == nullptr) {
        qCInfo(lcCorrectionTracker) << "No model context for correction check";
        clearAfterCheck(captureGeneration, pasteGeneration);
        return;
    }
    if (!readBack) {
        qCInfo(lcCorrectionTracker) << "Could not read back AX element value";
        clearAfterCheck(captureGeneration, pasteGeneration);
        return;
    }
    qCInfo(lcCorrectionTracker) << "Original:" << privateText(pastedText.trimmed());
    qCInfo(lcCorrectionTracker) << "Current: " << privateText(readBack->trimmed());
    const Assessment assessment = assess(pastedText, *readBack, *context);
    if (assessment.tailWords) {
        qCInfo(lcCorrectionTracker).nospace()
            << "Using tail extraction (" << *assessment.tailWords << " words from end)";
    }
    switch (assessment.verdict) {
    case Verdict::empty:
        break;
    case Verdict::unchanged:
        qCInfo(lcCorrectionTracker) << "Text unchanged — no corrections";
        break;
    case Verdict::notACorrection:
        qCInfo(lcCorrectionTracker).nospace() << "Field text shares only " << assessment.sharePercent
                                              << "% of original words — not a correction, skipping";
        break;
    case Verdict::regionNotFound:
        qCInfo(lcCorrectionTracker) << "Could not locate pasted text in field — skipping";
        break;
    case Verdict::identical:
        qCInfo(lcCorrectionTracker) << "Diff result: identical";
        break;
    case Verdict::complex:
        qCInfo(lcCorrectionTracker) << "Complex edit detected — skipping auto-learn";
        break;
    case Verdict::nothingNew:
        qCInfo(lcCorrectionTracker).nospace() << "Found " << assessment.substitutions << " substitution(s)";
        qCInfo(lcCorrectionTracker) << "All suggestions already in dictionary";
        break;
    case Verdict::learn: {
        qCInfo(lcCorrectionTracker).nospace() << "Found " << assessment.substitutions << " substitution(s)";
        QStringList named;
        for (const ReplacementSuggestion& suggestion : assessment.suggestions.mid(0, kSummaryProposals)) {
            named << suggestion.originalWord + QStringLiteral(" \u2192 ") + suggestion.replacementWord;
        }
        showApprovalToast(assessment.suggestions, named.join(QStringLiteral(", ")));
        break;
    }
    }
    clearAfterCheck(captureGeneration, pasteGeneration);
}

CorrectionTracker::Assessment CorrectionTracker::assess(const QString& pasted, const QString& readBack,
                                                        ModelContext& context) {
    Assessment assessment;
    const QString original = pasted.trimmed();
    QString current = readBack.trimmed();
    if (current.isEmpty()) {
        assessment.verdict = Verdict::empty;
        return assessment;
    }
    if (current == original) {
        assessment.verdict = Verdict::unchanged;
        return assessment;
    }
    // A field that now holds other text (the user moved on, or replaced everything) is no correction.
    const QSet<QString> before = significantWords(original);
    const QSet<QString> after = significantWords(current);
    const double share =
        before.isEmpty() ? 0.0 : static_cast<double>((before & after).size()) / static_cast<double>(before.size());
    assessment.sharePercent = static_cast<int>(share * 100.0);
    if (share < kMinimumWordShare) {
        assessment.verdict = Verdict::notACorrection;
        return assessment;
    }
    if (std::abs(TextCharacters::characterCount(current) - TextCharacters::characterCount(original)) >=
        kRegionLengthDifference) {
        const std::optional<Region> region = findPastedRegion(current, original);
        if (!region) {
            assessment.verdict = Verdict::regionNotFound;
            return assessment;
        }
        assessment.tailWords = region->tailWords;
        current = current.mid(region->start, region->length);
    }
    const DiffResult diff = TextDiffEngine::diff(original, current);
    switch (diff.kind) {
    case DiffResult::Kind::identical:
        assessment.verdict = Verdict::identical;
        return assessment;
    case DiffResult::Kind::complex:
        assessment.verdict = Verdict::complex;
        return assessment;
    case DiffResult::Kind::substitutions:
        break;
    }
    assessment.substitutions = diff.substitutions.size();
    for (const ReplacementSuggestion& suggestion :
         DictionaryLearningService::buildSuggestions(diff.substitutions, context)) {
        if (!suggestion.alreadyExists) {
            assessment.suggestions.append(suggestion);
        }
    }
    assessment.verdict = assessment.suggestions.isEmpty() ? Verdict::nothingNew : Verdict::learn;
    return assessment;
}

std::optional<CorrectionTracker::Region> CorrectionTracker::findPastedRegion(const QString& text,
                                                                             const QString& original) {
    const QStringList originalWords = wordsOf(original);
    const qsizetype k = originalWords.size();
    if (k < 2) {
        return std::nullopt;
    }
    if (k >= 3) {
        const QString anchor = originalWords.mid(0, 3).join(QLatin1Char(' '));
        const qsizetype at = text.lastIndexOf(anchor, -1, Qt::CaseInsensitive);
        if (at >= 0) {
            const QStringList following = wordsOf(text.mid(at));
            if (following.size() >= k) {
                const QString phrase = following.mid(0, k).join(QLatin1Char(' '));
                const qsizetype found = text.lastIndexOf(phrase);
                if (found >= 0) {
                    return Region{found, phrase.size(), std::nullopt};
                }
            }
        }
    }
    const QStringList fieldWords = wordsOf(text);
    const qsizetype w = fieldWords.size();
    if (w < k) {
        return std::nullopt;
    }
    const qsizetype start = std::max<qsizetype>(0, w - k - 2);
    const QString tail = fieldWords.mid(start).join(QLatin1Char(' '));
    const qsizetype found = text.lastIndexOf(tail);
    if (found >= 0) {
        return Region{found, tail.size(), w - start};
    }
    return std::nullopt;
}

void CorrectionTracker::showApprovalToast(const QList<ReplacementSuggestion>& suggestions, const QString& summary) {
    const QString message = QStringLiteral("Learn: ") + summary + QStringLiteral("?");
    QPointer<CorrectionTracker> self(this);
    const qsizetype count = suggestions.size();
    presenter().showApproval(
        message,
        [self, suggestions] {
            if (!self.isNull()) {
                self->commitApproved(suggestions);
            }
        },
        [count] { qCInfo(lcCorrectionTracker) << "User rejected correction: declined" << count << "proposal(s)"; });
}

void CorrectionTracker::commitApproved(const QList<ReplacementSuggestion>& suggestions) {
    ModelContext* context = m_storedModelContext;
    if (context == nullptr) {
        return;
    }
    const ModelResult<int> committed = DictionaryLearningService::commitSuggestions(suggestions, *context);
    if (!committed) {
        qCWarning(lcCorrectionTracker).noquote() << "Failed to commit corrections:" << committed.error().description;
    } else if (committed.value() >= 1) {
        qCInfo(lcCorrectionTracker) << "Committed" << committed.value() << "correction(s) via approval";
    }
}

void CorrectionTracker::clearAfterCheck(quint64 captureGeneration, quint64 pasteGeneration) {
    if (pasteGeneration == m_pasteGeneration) {
        m_lastPastedText.reset();
        m_lastPasteTime.reset();
        m_pastedElement.reset();
        m_autoCheckTask.cancel();
    }
    if (captureGeneration == m_captureGeneration) {
        m_lastFocusedElement.reset();
        m_lastAppBundleID.reset();
    }
}

void CorrectionTracker::clear() {
    m_lastPastedText.reset();
    m_lastPasteTime.reset();
    m_pastedElement.reset();
    m_lastFocusedElement.reset();
    m_lastAppBundleID.reset();
    m_autoCheckTask.cancel();
}
