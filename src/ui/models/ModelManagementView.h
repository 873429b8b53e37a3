#pragma once

#include "core/NoteSubject.h"
#include "recognition/SystemCapabilities.h"
#include "ui/common/ViewEnvironment.h"
#include "ui/models/ModelActions.h"

#include <QList>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

class AutoSwitchNotice;
class ModelButton;
class ModelCard;
class ModelInfoBar;
class QScrollArea;
class QVBoxLayout;
class SectionHeader;
class SystemSpeechBanner;
class TextLabel;

// The models page of the main window, made anew at each visit: the model in use, this machine and the
// language choice; the notice after an automatic switch to the system speech engine; that engine's
// card (or how to get it); the catalogue's whisper models with their downloads; and the import of a
// model file. It shows the controller's published model state and redraws when it changes. A failure it
// shows (a card's cause, the import's line) is not toasted over it while it is seen.
class ModelManagementView : public QWidget {
    Q_OBJECT

public:
    struct Options {
        // Whether the system speech engine's model is installed; asked at every rebuild of its section.
        std::function<bool()> systemSpeechInstalled;
        // The locales the system speech engine has installed, for its language choice.
        std::function<QStringList()> systemSpeechLocales;
        // The file picker of the import (a file dialog unless a test or a picture stands in).
        std::function<ModelActions::ImportResult(QWidget* parent)> chooseImportFile;
        // This machine's figures; measured when absent.
        std::optional<SystemCapabilities> system;
    };

    static inline const QString selectedLanguageKey = QStringLiteral("SelectedLanguage");

    explicit ModelManagementView(const ViewEnvironment& environment, QWidget* parent = nullptr);
    ModelManagementView(const ViewEnvironment& environment, Options options, QWidget* parent = nullptr);

    // What a user sees, for tests.
    ModelInfoBar* infoBar() const { return m_infoBar; }
    QString selectedLanguage() const { return m_selectedLanguage; }
    // Null while no notice is shown.
    AutoSwitchNotice* notice() const { return m_notice; }
    SectionHeader* systemSpeechHeader() const { return m_systemHeader; }
    // Null unless the engine is installed.
    ModelCard* systemSpeechCard() const { return m_systemCard; }
    // Null while the engine is installed.
    SystemSpeechBanner* systemSpeechBanner() const { return m_banner; }
    SectionHeader* localModelsHeader() const { return m_localHeader; }
    const QList<ModelCard*>& localModelCards() const { return m_localCards; }
    ModelCard* cardFor(const QString& name) const;
    // The system speech card (when shown) and the local cards, in the page's order.
    QList<ModelCard*> allCards() const;
    ModelButton* importButton() const { return m_importButton; }
    QScrollArea* scrollArea() const { return m_scroll; }
    // Why the last import from this page failed, as shown under its button; "" when nothing failed.
    QString importFailureText() const;
    // What the page says of the language choice (for the system speech engine); "" when it says nothing.
    QString languageNoteText() const;
    std::optional<QString> hoveredModel() const { return m_hoveredModel; }

protected:
    void changeEvent(QEvent* event) override;

private:
    QWidget* buildHeader();
    QWidget* buildBottomBar();
    void rebuildSections();
    void rebuildSystemSection();
    void rebuildLocalSection();
    void refreshCards();
    // Shows, changes or takes away the switch notice; true when it did any, and the cards, which read
    // which model the notice names, are then to be refreshed by the caller.
    bool refreshNotice();
    void refreshInfoBar();
    void setHoveredModel(const QString& name, bool hovered);
    void pickLanguage(const QString& code);
    void importModel();
    void showImportFailure(const QString& sentence);
    // A model imported from this page: confirmed on its card, which is scrolled into view.
    void showImported(const QString& modelName, const QString& fileName);
    // Whether the page, seen now, shows what a note about `subject` tells.
    bool showsOnScreen(const NoteSubject& subject) const;
    void addLocalCard(const TranscriptionModel& model);

    const ViewEnvironment m_environment;
    Options m_options;
    SystemCapabilities m_system;
    QString m_selectedLanguage;
    std::optional<QString> m_hoveredModel;

    ModelInfoBar* m_infoBar = nullptr;
    TextLabel* m_languageNote = nullptr;
    TextLabel* m_importFailure = nullptr;
    QVBoxLayout* m_noticeSlot = nullptr;
    AutoSwitchNotice* m_notice = nullptr;
    QString m_noticeSignature;
    QString m_noticeModelName;  // the model the switch notice names
    QVBoxLayout* m_systemSection = nullptr;
    SectionHeader* m_systemHeader = nullptr;
    ModelCard* m_systemCard = nullptr;
    SystemSpeechBanner* m_banner = nullptr;
    QVBoxLayout* m_localSection = nullptr;
    SectionHeader* m_localHeader = nullptr;
    QList<ModelCard*> m_localCards;
    ModelButton* m_importButton = nullptr;
    QScrollArea* m_scroll = nullptr;
    // The last model imported from this page, and the name of its file.
    struct Imported {
        QString modelName;
        QString fileName;
    } m_imported;
};
