#pragma once

#include <QWidget>

class QComboBox;
class QPushButton;
class SoundManager;

// One cue's sound (start, stop or cancel): its name, a menu of the shipped sounds, the desktop sounds
// and the user's imports, and a preview. A pick stores the cue and brings the theme in step with the
// three cues; the menu follows changes made elsewhere.
class CueSoundRow : public QWidget {
    Q_OBJECT

public:
    enum class Cue { start, stop, cancel };

    static constexpr int kColumnWidth = 160;

    CueSoundRow(SoundManager& sounds, Cue cue, QWidget* parent = nullptr);

    QComboBox* menu() const { return m_menu; }
    QPushButton* previewButton() const { return m_preview; }
    // The cue's stored key.
    QString key() const;

private:
    void fillMenu();
    void showKey();
    void store(const QString& key);

    SoundManager& m_sounds;
    Cue m_cue;
    QComboBox* m_menu;
    QPushButton* m_preview;
};
