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
    // Shows whole rows only, in the middle of the room the page gives it; its scroll bar shows that more follow.
    QScrollArea* scrollArea() const { return m_scroll; }
    // "2 packs selected"; hidden once packs are installed or while none is ticked.
    TextLabel* countLabel() const { return m_count; }
    SuccessBadge* badge() const { return m_badge; }
    // Why the chosen packs could not be stored; hidden when nothing failed.
    TextLabel* errorLabel() const { return m_error; }

protected:
    void refresh() override;

private:
    // The top of each row in the grid as laid out, then the grid's end.
    QList<int> rowTops() const;
    void fitWholeRows();

    std::vector<PackTile*> m_tiles;
    QWidget* m_room;
    QScrollArea* m_scroll;
    bool m_fitting = false;
    TextLabel* m_count;
    SuccessBadge* m_badge;
    TextLabel* m_error;
};
