#pragma once

#include <QApplication>
#include <QEvent>
#include <QFileDialog>
#include <QPointer>
#include <QTimer>

#include <optional>

// Answers the next file dialog of the app while it lives, as a user would: notes the folder it opened
// in, then chooses `file` (the dialog's accept) or, without one, cancels it. The dialog runs its own loop
// inside the call that opened it; the answer comes once it is on screen.
class FileDialogAnswer : public QObject {
public:
    explicit FileDialogAnswer(QString file = {}) : m_file(std::move(file)) { qApp->installEventFilter(this); }
    ~FileDialogAnswer() override { qApp->removeEventFilter(this); }
    FileDialogAnswer(const FileDialogAnswer&) = delete;
    FileDialogAnswer& operator=(const FileDialogAnswer&) = delete;

    // The folder the dialog opened in; nothing while none has opened.
    std::optional<QString> shownFolder() const { return m_shownFolder; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* dialog = qobject_cast<QFileDialog*>(watched);
        if (dialog != nullptr && event->type() == QEvent::Show && !m_shownFolder) {
            m_shownFolder = dialog->directory().absolutePath();
            QTimer::singleShot(0, dialog, [this, dialog = QPointer<QFileDialog>(dialog)] {
                if (dialog.isNull()) {
                    return;
                }
                if (m_file.isEmpty()) {
                    dialog->reject();
                    return;
                }
                dialog->selectFile(m_file);
                // The dialog's own accept (protected in QFileDialog), which checks the choice as a click on
                // its button does.
                static_cast<QDialog*>(dialog.data())->accept();
            });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QString m_file;
    std::optional<QString> m_shownFolder;
};
