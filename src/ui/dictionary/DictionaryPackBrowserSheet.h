#pragma once

#include "platform/base/Clock.h"
#include "ui/dictionary/SheetDialog.h"

#include <QList>
#include <QSet>
#include <QString>

#include <functional>

class ModelContext;
class PackTile;
class QPushButton;
class QWidget;

// The pack browser: the thirteen built-in packs as tiles to tick, and "Install N Packs", which adds the
// ticked packs' rules to the dictionary in one save, hands the number added to the page, shows
// "Installed!" and closes 0.8 s later. Every presentation starts with nothing ticked. A failed save adds
// nothing, says why and leaves the sheet open with its selection.
class DictionaryPackBrowserSheet : public SheetDialog {
    Q_OBJECT

public:
    static constexpr int kWidth = 500;
    static constexpr int kInset = 24;
    static constexpr int kGridMaximumHeight = 300;
    // Long enough to read "Installed!", short enough not to hold the user up.
    static constexpr double kCloseDelaySeconds = 0.8;

    DictionaryPackBrowserSheet(ModelContext& context, Clock& clock, std::function<void(int added)> onInstall,
                               QWidget* parent = nullptr);

    const QSet<QString>& selectedPacks() const { return m_selected; }
    bool isInstalled() const { return m_installed; }
    const QList<PackTile*>& tiles() const { return m_tiles; }
    PackTile* tile(const QString& packId) const;
    QPushButton* installButton() const { return m_install; }
    QPushButton* cancelButton() const { return m_cancel; }
    // The "Installed!" label, shown in the install button's place once installed.
    QWidget* installedLabel() const { return m_installedLabel; }

    // "Install 2 Packs", "Install 1 Pack".
    static QString installTitle(int count);

    // The install button.
    void install();

    void done(int result) override;

private:
    void toggle(const QString& packId);

    ModelContext& m_context;
    Clock& m_clock;
    std::function<void(int)> m_onInstall;
    QSet<QString> m_selected;
    bool m_installed = false;
    ScheduledCall m_closing;
    QList<PackTile*> m_tiles;
    QPushButton* m_cancel;
    QPushButton* m_install;
    QWidget* m_installedLabel;
};
