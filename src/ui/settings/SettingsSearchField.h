#pragma once

#include <QWidget>

class QLineEdit;
class QToolButton;

// The search field at the top of the settings page: a magnifying glass, the query, and a button that
// clears it while it holds anything (spaces too), on a faint rounded plate.
class SettingsSearchField : public QWidget {
    Q_OBJECT

public:
    explicit SettingsSearchField(QWidget* parent = nullptr);

    QString text() const;
    void setText(const QString& text);
    QLineEdit* lineEdit() const { return m_edit; }
    QToolButton* clearButton() const { return m_clear; }

Q_SIGNALS:
    void textChanged(const QString& text);

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void applyColours();

    QLineEdit* m_edit;
    QToolButton* m_clear;
};
