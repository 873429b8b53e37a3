#include "indicators/CorrectionToastPresenter.h"

#include "indicators/CorrectionToast.h"

void CorrectionToastPresenter::showApproval(const QString& question, std::function<void()> onAccept,
                                            std::function<void()> onDismiss) {
    CorrectionToast::showApproval(question, std::move(onAccept), std::move(onDismiss));
}

void CorrectionToastPresenter::dismiss() {
    CorrectionToast::dismiss();
}
