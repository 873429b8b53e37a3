#pragma once

#include <QString>
#include <QWidget>

// The green confirmation a step shows once its task is done: a check mark and the text on a pale green
// capsule with a thin green edge.
class SuccessBadge : public QWidget {
    Q_OBJECT

public:
    explicit SuccessBadge(const QString& text, QWidget* parent = nullptr);

    QString text() const { return m_text; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_text;
};
