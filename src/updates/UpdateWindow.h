#pragma once

#include <QDialog>

class QHBoxLayout;
class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class TextLabel;

// The updater's one window: the application's icon beside a heading, a line of text, optionally the
// release notes and a progress bar, and buttons at the bottom right. UpdateDialogs fills it for each
// step of an update.
class UpdateWindow : public QDialog {
    Q_OBJECT

public:
    explicit UpdateWindow(QWidget* parent = nullptr);

    void setHeading(const QString& heading);
    void setText(const QString& text);
    // Release notes as the feed gives them (plain text or simple HTML); empty hides the box.
    void setNotes(const QString& notes);
    // A busy bar without an end (total 0), or received of total bytes with a caption; hidden until set.
    void setProgress(qint64 received, qint64 total, const QString& caption = {});
    // A button that ends the window with `result`, placed right of those added before; the default one
    // is pressed by Return.
    QPushButton* addButton(const QString& text, int result, bool isDefault = false);

    QString heading() const;
    QString text() const;
    QString notes() const;
    QProgressBar* progressBar() const { return m_progress; }
    QPushButton* button(const QString& text) const;

private:
    TextLabel* m_heading;
    TextLabel* m_text;
    TextLabel* m_notesTitle;
    QPlainTextEdit* m_notes;
    QProgressBar* m_progress;
    TextLabel* m_caption;
    QHBoxLayout* m_buttons;
};
