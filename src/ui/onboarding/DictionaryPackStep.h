#pragma once

#include "ui/onboarding/StepPage.h"

#include <vector>

class PackTile;
class QScrollArea;
class SuccessBadge;

// Step 6: the built-in dictionary packs as ticked tiles in a scrolling grid of two columns. Continue
// installs the ticked packs, once per wizard.
class DictionaryPackStep : public StepPage {
    Q_OBJECT

public:
    static constexpr int kGridMaximumHeight = 290;

    explicit DictionaryPackStep(OnboardingModel& model, QWidget* parent = nullptr);

    const std::vector<PackTile*>& tiles() const { return m_tiles; }
    PackTile* tile(const QString& packId) const;
    QScrollArea* scrollArea() const { return m_scroll; }
    // "2 packs selected"; hidden once packs are installed or while none is ticked.
    TextLabel* countLabel() const { return m_count; }
    SuccessBadge* badge() const { return m_badge; }
    // Why the chosen packs could not be stored; hidden when nothing failed.
    TextLabel* errorLabel() const { return m_error; }

protected:
    void refresh() override;

private:
    std::vector<PackTile*> m_tiles;
    QScrollArea* m_scroll;
    TextLabel* m_count;
    SuccessBadge* m_badge;
    TextLabel* m_error;
};
