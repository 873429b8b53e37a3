#pragma once

#include "ui/common/TextStyle.h"

#include <QDialog>
#include <QList>
#include <QString>

class QHBoxLayout;
class QLineEdit;
class QPushButton;
class QVBoxLayout;
class TextLabel;

// The frame the dictionary's sheets share: a window-modal dialog of a fixed width whose height follows
// its content, a column of parts, a title, a red message line under the fields, and a row of buttons
// with the cancel action (Escape) on the left and the default action (Return) on the right.
//
// Sheets never close by their default button on their own: each closes itself once its work is done.
class SheetDialog : public QDialog {
    Q_OBJECT

public:
    // The margins a sheet's content keeps from its edges.
    static constexpr int kDefaultMargin = 20;
    static constexpr int kStandardInset = 16;
    // The one layout of the sheets that add or edit a rule (a replacement, a shortcut, a selected word):
    // their width, the room between their parts, and between a field's label and the field.
    static constexpr int kRuleSheetWidth = 420;
    static constexpr int kRuleSheetSpacing = 20;
    static constexpr int kRuleFieldSpacing = 8;

    SheetDialog(const QString& windowTitle, int width, int margin, int spacing, QWidget* parent = nullptr);
    // A sheet in the rule sheets' layout.
    explicit SheetDialog(const QString& windowTitle, QWidget* parent = nullptr);

    // The message line's text; empty while it is not shown.
    QString errorText() const;

protected:
    QVBoxLayout* column() const { return m_column; }

    // A title in the given style, semibold, centred: made, or made and added to the column.
    static TextLabel* makeTitle(const QString& text, TextStyle style = TextStyle::title2);
    TextLabel* addTitle(const QString& text, TextStyle style = TextStyle::title2);
    // A leading-aligned block of `spacing` between its lines, full width.
    QVBoxLayout* addBlock(int spacing);
    // A rule sheet's field block: its label in the headline style, then what the caller adds (the field,
    // its notes), kRuleFieldSpacing apart.
    QVBoxLayout* addFieldBlock(const QString& label);
    // The message line, hidden until showError(); add it where the sheet shows it.
    TextLabel* errorLabel() const { return m_error; }
    void showError(const QString& message);

    // The cancel and default buttons in a row at the bottom: the cancel one runs reject().
    QHBoxLayout* addButtonRow(QPushButton* cancel, QPushButton* primary);
    // A text field in the rounded-border style.
    static QLineEdit* makeField(const QString& placeholder);
    // A button filled with the accent colour, with an optional symbol before its label.
    QPushButton* makeProminentButton(const QString& text, const QString& symbol = {});
    QPushButton* makePlainButton(const QString& text);

    // Sets the height the content needs at the sheet's width; call after the content changed.
    void fitHeight();

    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void restyleButtons();

    QVBoxLayout* m_column;
    TextLabel* m_error;
    QList<QPushButton*> m_prominent;
    QList<QPushButton*> m_plain;
};
