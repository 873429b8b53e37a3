#pragma once

#include "ui/settings/SettingsSection.h"

#include <QList>

class QAbstractButton;
class QPlainTextEdit;
class UserDefaults;

// The prompt that guides the local recogniser: six ready-made presets, the one in use highlighted, an
// editor that stores every keystroke as typed, and "Clear" while there is a prompt.
class TranscriptionPromptSection : public SettingsSection {
    Q_OBJECT

public:
    static constexpr int kEditorMinHeight = 60;
    static constexpr int kEditorMaxHeight = 120;

    explicit TranscriptionPromptSection(UserDefaults& defaults, QWidget* parent = nullptr);

    QAbstractButton* presetButton(const QString& name) const;
    // The preset whose prompt equals the stored one, else empty.
    QString highlightedPreset() const;
    QPlainTextEdit* editor() const { return m_editor; }
    QAbstractButton* clearButton() const { return m_clear; }

protected:
    void changeEvent(QEvent* event) override;

private:
    QString storedPrompt() const;
    void refresh();

    UserDefaults& m_defaults;
    QList<QAbstractButton*> m_presets;
    QPlainTextEdit* m_editor;
    QAbstractButton* m_clear;
};
