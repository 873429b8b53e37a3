#pragma once

#include "ui/common/Card.h"

#include <QDate>

#include <optional>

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
// to; with the desktop's animations off both happen at once. After a reset of the statistics, and until
// the next dictation is counted, it says when they were reset instead: that user has dictated before, and
// the history (the chart beside it) still holds those dictations.
class StoryCard : public Card {
    Q_OBJECT

public:
    // A factor below this is no news: its row is left out.
    static constexpr double kFactorShownFrom = 1.1;

    enum class Reveal { spring, fade, immediately };

    StoryCard(Clock& clock, bool animates, QWidget* parent = nullptr);

    // The day the statistics were last reset, and the day it is now.
    struct Reset {
        QDate day;
        QDate today;
    };
    // `reset` is shown only while nothing has been counted since.
    void setMetrics(const DashboardMetrics& metrics, std::optional<Reset> reset = std::nullopt);
    bool showsNarrative() const;
    // While the page's banners say dictation cannot work yet, the invitation to press the hotkey points
    // at them instead.
    void setSetupUnfinished(bool unfinished);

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
    // What the story says while nothing is counted since a reset on `day`, seen `today`.
    static QString resetText(const QDate& day, const QDate& today);

protected:
    void changeEvent(QEvent* event) override;

private:
    QWidget* buildEmptyState();
    QWidget* buildNarrative();
    void applyColours();
    void applyReveal();
    void applyEmptyTexts();

    QWidget* m_empty = nullptr;
    QWidget* m_narrative = nullptr;
    QWidget* m_box = nullptr;
    ScaleFadeEffect* m_effect = nullptr;
    AnimatedValue* m_reveal;
    bool m_animates;
    CountingFigure* m_wordFigure = nullptr;
    bool m_achievementVisible = false;
    std::optional<Reset> m_reset;
    bool m_setupUnfinished = false;
    QList<TextLabel*> m_emptyTexts;
    SymbolView* m_emptySymbol = nullptr;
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
