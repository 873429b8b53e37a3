#pragma once

#include <QWidget>

class QAbstractButton;
class QLabel;

// "How to set up local polish": a disclosure group on a faint accent-coloured plate, with the steps
// for LM Studio and Ollama inside.
class PolishSetupHelp : public QWidget {
    Q_OBJECT

public:
    explicit PolishSetupHelp(QWidget* parent = nullptr);

    void setExpanded(bool expanded);
    bool isExpanded() const { return m_expanded; }
    QAbstractButton* header() const { return m_header; }
    // The help's lines as plain text, in order.
    QStringList lines() const;
    // A line's words and its number (null but for a numbered step), where they are drawn.
    QLabel* lineWords(int index) const { return m_lines.value(index).second; }
    QLabel* lineNumber(int index) const { return m_lines.value(index).first; }

    // The download of the recommended model, Llama 3.2 3B Instruct as LM Studio and Ollama offer it (its
    // 4-bit file): the guide's figure, which the model picker shows as the same size once it is there.
    static constexpr qint64 kRecommendedDownloadBytes = 2'019'377'696;
    // That figure as the guide writes it, in the picker's own words: "2.02 GB".
    static QString recommendedDownloadText();

    static constexpr int kPadding = 12;
    static constexpr qreal kCornerRadius = 10;

Q_SIGNALS:
    // The user opened or closed it.
    void expandedChanged(bool expanded);

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void applyColours();

    bool m_expanded = true;
    QAbstractButton* m_header;
    QWidget* m_content;
    // Each line's number (none but for a step) and words, in order.
    QList<QPair<QLabel*, QLabel*>> m_lines;
};
