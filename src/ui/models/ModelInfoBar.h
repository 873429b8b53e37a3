#pragma once

#include "recognition/SystemCapabilities.h"
#include "recognition/TranscriptionModel.h"
#include "ui/models/ModelPageFigures.h"
#include "ui/models/TintedPanel.h"

#include <optional>

class QComboBox;
class SymbolView;
class TextLabel;

// The compact bar at the top of the models page: the model in use, this machine's processor, memory
// and cores, and the transcription language picker. The picker reports a pick only when the user
// makes one; filling or refilling it reports nothing.
class ModelInfoBar : public TintedPanel {
    Q_OBJECT

public:
    static constexpr int kPickerMaximumWidth = 150;
    static constexpr int kModelNameMaximumWidth = 220;  // at the design's text size

    ModelInfoBar(const SystemCapabilities& system, QWidget* parent = nullptr);

    // The model group, marked by whether dictation can use the model now, and the picker's list with
    // `shownLanguage` chosen (none: no entry is chosen).
    void showState(const std::optional<TranscriptionModel>& current, ModelPageFigures::Readiness readiness,
                   const QList<ModelPageFigures::Language>& languages, const std::optional<QString>& shownLanguage);

    QComboBox* languagePicker() const { return m_picker; }
    TextLabel* currentModelLabel() const { return m_currentModel; }
    TextLabel* chipLabel() const { return m_chip; }
    // The green seal beside a model in use; another mark for a model that cannot be used yet.
    SymbolView* currentModelSymbol() const { return m_currentModelSymbol; }
    // The caption over the model: "CURRENTLY USING", or what the model still needs.
    TextLabel* currentModelCaption() const { return m_currentCaption; }
    QString chipText() const;
    QString machineText() const;

Q_SIGNALS:
    void languagePicked(const QString& code);

protected:
    void changeEvent(QEvent* event) override;

private:
    QWidget* group(SymbolView* icon, QWidget* first, QWidget* second);
    void applyColours();
    void fitPickerToChoice();
    TextLabel* caption(const QString& text);

    TextLabel* m_currentModel;
    SymbolView* m_currentModelSymbol = nullptr;
    TextLabel* m_currentCaption = nullptr;
    ModelPageFigures::Readiness m_readiness = ModelPageFigures::Readiness::none;
    TextLabel* m_chip;
    TextLabel* m_machine;
    QComboBox* m_picker;
    QList<ModelPageFigures::Language> m_languages;
};
