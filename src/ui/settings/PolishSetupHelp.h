#pragma once

#include <QWidget>

class QAbstractButton;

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
};
