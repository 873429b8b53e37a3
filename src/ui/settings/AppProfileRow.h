#pragma once

#include "core/DetectedApp.h"
#include "insertion/AppProfile.h"

#include <QWidget>

#include <optional>

class AppProfileEditor;
class AppProfileManager;
class DisclosureChevron;
class QAbstractButton;
class QParallelAnimationGroup;
class TextLabel;

// One application of the settings' App Profiles list: its icon, name and what it overrides ("Using
// defaults" or "Custom: space after paste on, smart insert off"), opening on a click into its
// AppProfileEditor. The editor is made when the row opens and dropped when it closes, so unsaved edits go
// with it; a new profile for the same application (after "Save") only changes the summary.
class AppProfileRow : public QWidget {
    Q_OBJECT

public:
    static constexpr int kAnimationMs = 200;

    AppProfileRow(const DetectedApp& app, const std::optional<AppProfile>& profile, AppProfileManager& manager,
                  QWidget* parent = nullptr);

    const DetectedApp& app() const { return m_app; }
    void setApp(const DetectedApp& app);
    void setProfile(const std::optional<AppProfile>& profile);

    bool isExpanded() const { return m_expanded; }
    void setExpanded(bool expanded, bool animated = true);
    void toggle();

    // The summary line as shown.
    QString summaryText() const;
    // "Custom: " and the names of the profile's present fields, each flag with its state ("smart insert off").
    static QString overrideSummary(const AppProfile& profile);
    // The summary's short names are not the settings' own: its tooltip names them as the editor does.
    static QString overrideDetail(const AppProfile& profile);
    QString summaryDetail() const;

    AppProfileEditor* editor() const { return m_editor; }
    QAbstractButton* header() const { return m_header; }

Q_SIGNALS:
    void expandedChanged(bool expanded);

protected:
    void changeEvent(QEvent* event) override;

private:
    void updateHeader();
    void sizeChevron();
    void finishCollapse();

    DetectedApp m_app;
    std::optional<AppProfile> m_profile;
    AppProfileManager& m_manager;
    bool m_expanded = false;
    QAbstractButton* m_header;
    QWidget* m_icon;
    TextLabel* m_name;
    TextLabel* m_summary;
    DisclosureChevron* m_chevron;
    QWidget* m_editorArea;
    AppProfileEditor* m_editor = nullptr;
    QParallelAnimationGroup* m_transition;
};
