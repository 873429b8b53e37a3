#pragma once

#include <QString>
#include <QWidget>

class QSpacerItem;
class SymbolView;
class TextLabel;

// Why a step cannot do its task, said first and large enough to read: a warning sign beside the cause in
// a heading's size and weight (a step smaller for a cause too long for one line), then, quieter, what the
// user can do about it, one thing a line. Both wrap where they must.
class CauseNote : public QWidget {
    Q_OBJECT

public:
    explicit CauseNote(QWidget* parent = nullptr);

    // One cause a line.
    void setCause(const QString& cause);
    // Hidden while empty.
    void setRemedy(const QString& remedy);

    SymbolView* sign() const { return m_sign; }
    TextLabel* causeLabel() const { return m_cause; }
    TextLabel* remedyLabel() const { return m_remedy; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    // The cause as wide as its longest line where the row has the room, the sign beside it and the two
    // centred together; wrapped to the row's width where it has not.
    void fitCause();

    SymbolView* m_sign;
    TextLabel* m_cause;
    TextLabel* m_remedy;
    QSpacerItem* m_balance;
};
