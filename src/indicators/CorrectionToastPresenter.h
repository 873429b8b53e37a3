#pragma once

#include "core/CorrectionApprovalPresenter.h"

// The correction learner's questions, asked with the CorrectionToast panel.
class CorrectionToastPresenter final : public CorrectionApprovalPresenter {
public:
    void showApproval(const QString& question, std::function<void()> onAccept,
                      std::function<void()> onDismiss) override;
    void dismiss() override;
};
