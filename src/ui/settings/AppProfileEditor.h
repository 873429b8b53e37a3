#pragma once

#include "core/DetectedApp.h"
#include "insertion/AppProfile.h"

#include <QString>
#include <QWidget>

#include <optional>

class AppProfileManager;
class QAbstractButton;
class QCheckBox;
class QPlainTextEdit;
class QPushButton;
class SegmentedPicker;

// The form of one application's overrides: three "Default / On / Off" pickers, an optional custom
// prompt, "Reset to Defaults" and "Save". It loads the stored profile when it is made; nothing is stored
// until "Save" (the whole form) or "Reset to Defaults" (at once, every override cleared).
class AppProfileEditor : public QWidget {
    Q_OBJECT

public:
    // An optional flag of the profile: absent, true or false.
    enum class TriState { inherit, on, off };

    AppProfileEditor(const DetectedApp& app, AppProfileManager& manager, QWidget* parent = nullptr);

    // The names of the settings it overrides, as its rows show them.
    static inline const QString addSpaceAfterPaste = QStringLiteral("Add Space After Paste");
    static inline const QString smartInsertLabel = QStringLiteral("Smart Insert");
    static inline const QString removeFillerWords = QStringLiteral("Remove Filler Words");
    static inline const QString customPromptLabel = QStringLiteral("Custom Prompt");

    // "Default", "On", "Off": the state's text and raw value.
    static QString text(TriState state);
    static TriState fromFlag(const std::optional<bool>& flag);
    static std::optional<bool> toFlag(TriState state);

    TriState trailingSpace() const;
    TriState smartInsert() const;
    TriState fillerWords() const;
    bool useCustomPrompt() const;
    QString customPrompt() const;

    // The controls, by what they hold, for tests and the screenshot tool.
    SegmentedPicker* picker(const QString& label) const;
    QCheckBox* customPromptToggle() const { return m_useCustomPrompt; }
    QPlainTextEdit* customPromptEditor() const { return m_customPrompt; }
    QAbstractButton* resetButton() const;
    QAbstractButton* saveButton() const;

    // The profile "Save" would store now.
    AppProfile profileToSave() const;

public Q_SLOTS:
    void saveProfile();
    void resetToDefaults();

private:
    SegmentedPicker* triToggle(const QString& label);
    void loadProfile();
    void setTri(SegmentedPicker* picker, TriState state);

    DetectedApp m_app;
    AppProfileManager& m_manager;
    SegmentedPicker* m_trailingSpace;
    SegmentedPicker* m_smartInsert;
    SegmentedPicker* m_fillerWords;
    QCheckBox* m_useCustomPrompt;
    QWidget* m_promptFrame;
    QPlainTextEdit* m_customPrompt;
    QPushButton* m_reset;
    QPushButton* m_save;
};
