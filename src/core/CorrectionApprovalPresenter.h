#pragma once

#include <QString>

#include <functional>

// Asks the user a yes/no question about proposed dictionary rules without taking the focus. The
// indicators provide the real one (a small floating panel); until one is installed, and in tests,
// callers get none() or a fake. Every question ends in exactly one of its two actions.
class CorrectionApprovalPresenter {
public:
    virtual ~CorrectionApprovalPresenter() = default;

    // Declines a question still open (its No action runs), then asks this one.
    virtual void showApproval(const QString& question, std::function<void()> onAccept,
                              std::function<void()> onDismiss) = 0;
    // Declines the open question, if any.
    virtual void dismiss() = 0;

    // Asks nobody: every question is declined at once (logged by length only).
    static CorrectionApprovalPresenter& none();

    // The process's presenter: the one the app installed at start, else none(). Main thread only.
    static CorrectionApprovalPresenter& shared();
    static void install(CorrectionApprovalPresenter& presenter);
};
