#pragma once

#include "ui/common/Card.h"
#include "ui/models/ModelCardContent.h"

#include <QMap>

#include <functional>

class ModelBadge;
class CurrentModelStrip;
class DownloadProgressView;
class ModelButton;
class NoticeRow;
class StatisticBar;
class TextLabel;

// The card of one model on the models page: its name and description, the "Active" pill or a
// recommendation badge, the actions that fit its state, a local model's size, speed and accuracy,
// its warnings, and the download progress while it downloads. It keeps no state: the page hands it
// fresh inputs whenever they change and gets every click back through the callbacks. An action that
// takes away the button it was started from leaves the keyboard's focus on the card itself.
class ModelCard : public Card {
    Q_OBJECT

public:
    struct Actions {
        std::function<void()> onDownload;  // empty: no Download button
        std::function<void()> onDelete;    // empty: no Delete button
        std::function<void()> onSelect;
        std::function<void()> onShowInFileManager;  // empty: no File Manager button
        std::function<void()> onCancelDownload;
        std::function<void()> onDiscard;  // deletes what an unfinished download kept
        std::function<void(bool)> onHover;
    };

    ModelCard(ModelCardContent::Inputs inputs, Actions actions, bool hasEncoderPart, QWidget* parent = nullptr);

    // New inputs; the progress table is the controller's whole one.
    void setInputs(ModelCardContent::Inputs inputs, const QMap<QString, double>& downloadProgress);

    const ModelCardContent::Inputs& inputs() const { return m_inputs; }
    const ModelCardContent& content() const { return m_content; }
    QString modelName() const { return m_inputs.model.name(); }

    // What a user sees, for tests: the buttons shown now (null when hidden) and the rows.
    ModelButton* downloadButton() const;
    ModelButton* selectButton() const;
    ModelButton* deleteButton() const;
    ModelButton* fileManagerButton() const;
    ModelButton* discardButton() const;
    // The sentence of a failed download or deletion, and the note of an unfinished download; "" when hidden.
    QString failureText() const;
    QString partialNoteText() const;
    // What the import that just brought the model says on its card; "" when hidden.
    QString importNoteText() const;
    DownloadProgressView* progressView() const;
    ModelBadge* badge() const;
    ModelBadge* activePill() const;
    QString warningText() const;
    // The colour of the warning row as drawn now.
    QColor warningColour() const;
    bool showsStatistics() const;
    bool showsCurrentStrip() const;
    StatisticBar* speedBar() const { return m_speedBar; }
    StatisticBar* accuracyBar() const { return m_accuracyBar; }
    QString speedPercentText() const;
    QString accuracyPercentText() const;

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void build(const QMap<QString, double>& downloadProgress);
    void apply(const QMap<QString, double>& downloadProgress);
    // The notice rows take their hues from the palette: worked out again when the appearance changes.
    void applyNoticeColours();
    void showControl(QWidget* control, bool shown);
    QWidget* statisticColumn(const QString& caption, StatisticBar* bar, TextLabel* percent);

    ModelCardContent::Inputs m_inputs;
    Actions m_actions;
    bool m_hasEncoderPart;
    ModelCardContent m_content;

    TextLabel* m_name = nullptr;
    TextLabel* m_description = nullptr;
    ModelBadge* m_activePill = nullptr;
    ModelBadge* m_badge = nullptr;
    ModelButton* m_fileManager = nullptr;
    ModelButton* m_select = nullptr;
    ModelButton* m_delete = nullptr;
    ModelButton* m_download = nullptr;
    ModelButton* m_discard = nullptr;
    QWidget* m_statistics = nullptr;
    TextLabel* m_size = nullptr;
    StatisticBar* m_speedBar = nullptr;
    StatisticBar* m_accuracyBar = nullptr;
    TextLabel* m_speedPercent = nullptr;
    TextLabel* m_accuracyPercent = nullptr;
    NoticeRow* m_warning = nullptr;
    NoticeRow* m_failure = nullptr;
    NoticeRow* m_partialNote = nullptr;
    NoticeRow* m_importNote = nullptr;
    DownloadProgressView* m_progress = nullptr;
    CurrentModelStrip* m_strip = nullptr;
};
