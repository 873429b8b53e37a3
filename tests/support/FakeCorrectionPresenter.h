/*
 * Stands in for the approval prompt, holding the callbacks of the latest question until it is
 * answered or dismissed.
 */
#pragma once

#include "core/CorrectionApprovalPresenter.h"

#include <QStringList>

// Keeps the questions asked; the test answers the open one.
class FakeCorrectionPresenter final : public CorrectionApprovalPresenter {
public:
    QStringList questions;

    void showApproval(const QString& question, std::function<void()> onAccept,
                      std::function<void()> onDismiss) override {
        // A question still open is dismissed first, so its onDismiss runs before the new one is
        // recorded.
        dismiss();
        questions << question;
        m_accept = std::move(onAccept);
        m_dismiss = std::move(onDismiss);
    }
    void dismiss() override {
        // Both callbacks are cleared before the call, so one that asks a new question does not
        // lose its handlers.
        auto dismissAction = std::move(m_dismiss);
        m_accept = nullptr;
        m_dismiss = nullptr;
        if (dismissAction) {
            dismissAction();
        }
    }
    bool isAsking() const { return static_cast<bool>(m_accept); }
    void answerYes() {
        auto accept = std::move(m_accept);
        m_accept = nullptr;
        m_dismiss = nullptr;
        if (accept) {
            accept();
        }
    }

private:
    std::function<void()> m_accept;
    std::function<void()> m_dismiss;
};
