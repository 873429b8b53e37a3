#pragma once

#include "audio/AudioInputDevice.h"
#include "ui/common/Card.h"

class SymbolView;
class TextLabel;

// One microphone of the Sound & Mic tab: its name on a card, marked when it is the one recordings use
// (an accent microphone, a check mark and the chosen card's border; "System Default" under the name
// while the desktop's choice is followed). A click chooses it; while the desktop's choice is followed the
// row is disabled, its name in the secondary colour, and only the hover still shows.
class MicrophoneRow : public Card {
    Q_OBJECT

public:
    MicrophoneRow(const AudioInputDevice& device, bool isCurrent, bool followsSystem, QWidget* parent = nullptr);

    const AudioInputDevice& device() const { return m_device; }
    bool isCurrent() const { return m_isCurrent; }
    // "System Default" is shown.
    bool showsSystemDefault() const;

Q_SIGNALS:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    AudioInputDevice m_device;
    bool m_isCurrent;
    TextLabel* m_systemDefault = nullptr;
};
