#pragma once

#include "ui/dictionary/SheetDialog.h"

class QProgressBar;

// Shown over the Dictionary page while a dictionary file is read and checked on a worker thread: the
// file's name and how far the work is. It has no buttons, and neither Escape nor the window's close button
// closes it: the page closes it when the import is done (its rules are then all saved, or none). A close
// the app asks for (the page's, or quitting) always goes through.
class ImportProgressSheet : public SheetDialog {
    Q_OBJECT

public:
    static constexpr int kWidth = 360;

    explicit ImportProgressSheet(const QString& fileName, QWidget* parent = nullptr);

    // 0 … 100.
    void setProgress(int percent);
    int progress() const;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    QProgressBar* m_bar;
};
