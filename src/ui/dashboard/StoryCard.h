#pragma once

#include "ui/common/Card.h"

class AnimatedValue;
class Clock;
class CountingFigure;
class MathRow;
class ScaleFadeEffect;
class SymbolView;
class TextLabel;
struct DashboardMetrics;

// The wide card at the top of the dashboard: what dictating saved against typing at 35 words a minute
// (the words, how long typing them would take, how long they were spoken, the difference and, when
// clearly faster, by what factor), or before the first dictation an invitation to make one. The
// figures box grows into place and fades in when it is revealed, and a new number of words is counted
// to; with the desktop's animations off both happen at once.
class StoryCard : public Card {
    Q_OBJECT

public:
    // A factor below this is no news: its row is left out.
    static constexpr double kFactorShownFrom = 1.1;

    enum class Reveal { spring, fade, immediately };

    StoryCard(Clock& clock, bool animates, QWidget* parent = nullptr);

    void setMetrics(const DashboardMetrics& metrics);
    bool showsNarrative() const;

    // Shows or hides the figures box (the page's achievementVisible).
    void setAchievementVisible(bool visible, Reveal how);
    bool isAchievementVisible() const { return m_achievementVisible; }
    // 0 hidden, 1 at full size and opacity.
    double revealProgress() const;

    // What a reader sees, for tests and screen readers.
    QString wordsLine() const;
    // The number of words as shown now.
    QString wordCount() const;
    CountingFigure* wordFigure() const { return m_wordFigure; }
    MathRow* typingRow() const { return m_typing; }
    MathRow* dictatedRow() const { return m_dictated; }
    QString savedText() const;
    // Empty while the factor row is left out.
    QString factorText() const;
    QStringList emptyStateTexts() const;

    static bool showsFactor(double multiplier);

protected:
    void changeEvent(QEvent* event) override;

private:
    QWidget* buildEmptyState();
    QWidget* buildNarrative();
    void applyColours();
    void applyReveal();

    QWidget* m_empty = nullptr;
    QWidget* m_narrative = nullptr;
    QWidget* m_box = nullptr;
    ScaleFadeEffect* m_effect = nullptr;
    AnimatedValue* m_reveal;
    bool m_animates;
    CountingFigure* m_wordFigure = nullptr;
    bool m_achievementVisible = false;
    QList<TextLabel*> m_emptyTexts;
    TextLabel* m_wordsBefore = nullptr;
    TextLabel* m_words = nullptr;
    TextLabel* m_wordsAfter = nullptr;
    MathRow* m_typing = nullptr;
    MathRow* m_dictated = nullptr;
    TextLabel* m_savedLabel = nullptr;
    TextLabel* m_saved = nullptr;
    SymbolView* m_sparkles = nullptr;
    QWidget* m_factorRow = nullptr;
    TextLabel* m_factor = nullptr;
    TextLabel* m_factorTail = nullptr;
};
