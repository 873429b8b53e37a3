/*
 * Keeps the pointer behind shared() and supplies the fallback that answers when nothing is
 * installed. The fallback declines at once, so a caller's dismiss action runs before showApproval
 * returns.
 */
#include "core/CorrectionApprovalPresenter.h"

#include "platform/base/Logging.h"

QUELVOX_LOGGING_CATEGORY(lcCorrectionToast, "CorrectionToast")

namespace {

class NoApprovalPresenter final : public CorrectionApprovalPresenter {
public:
    void showApproval(const QString& question, std::function<void()>, std::function<void()> onDismiss) override {
        qCInfo(lcCorrectionToast) << "No one to ask; declined a question of" << privateText(question);
        // An empty std::function would throw if called.
        if (onDismiss) {
            onDismiss();
        }
    }
    void dismiss() override {}
};

CorrectionApprovalPresenter* g_installed = nullptr;

}  // namespace

CorrectionApprovalPresenter& CorrectionApprovalPresenter::none() {
    static NoApprovalPresenter presenter;
    return presenter;
}

CorrectionApprovalPresenter& CorrectionApprovalPresenter::shared() {
    return g_installed ? *g_installed : none();
}

void CorrectionApprovalPresenter::install(CorrectionApprovalPresenter& presenter) {
    // Only the address is kept, so the presenter must outlive all later use through shared().
    g_installed = &presenter;
}
