/*
 * Builds a row once, in the constructor, from a device and two flags, and has no way to change it
 * afterwards: when the current device or the mode changes, a new row takes its place. A left click
 * and the keys Space, Return and Enter all end in the same clicked() signal. The row does not mark
 * itself as chosen; that is left to whoever receives the signal.
 */
#include "ui/settings/MicrophoneRow.h"

#include "ui/common/SymbolView.h"
#include "ui/common/TextLabel.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QVBoxLayout>

MicrophoneRow::MicrophoneRow(const AudioInputDevice& device, bool isCurrent, bool followsSystem, QWidget* parent)
    : Card(parent), m_device(device), m_isCurrent(isCurrent) {
    setObjectName(device.uid);
    setSelected(isCurrent);
    // While it takes clicks the row is a choice among tiles, edged as a control; while the system
    // chooses it is a line of a list, and only its hairline shows.
    setControlEdge(true);
    // Qt delivers no mouse or key events to a disabled widget, so the two handlers below need no
    // test of the mode.
    setEnabled(!followsSystem);
    setFocusPolicy(followsSystem ? Qt::NoFocus : Qt::StrongFocus);
    setCursor(followsSystem ? Qt::ArrowCursor : Qt::PointingHandCursor);
    setAccessibleName(device.name);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(8, 8, 8, 8);
    row->setSpacing(12);

    auto* mic = new SymbolView(QStringLiteral("mic.fill"), 15, this);
    mic->setFixedWidth(20);
    if (isCurrent) {
        mic->setColour(QVColors::accent());
    } else {
        mic->setTone(QVColors::Tone::secondary);
    }
    row->addWidget(mic);

    auto* names = new QVBoxLayout;
    names->setSpacing(2);
    auto* name = new TextLabel(device.name, TextStyle::body,
                               followsSystem ? QVColors::Tone::secondary : QVColors::Tone::primary, this);
    name->setReadableWhenDisabled(true);
    name->setElideMode(Qt::ElideRight);
    names->addWidget(name);
    // Created only for the current row while the system's choice is followed. In the other rows
    // the pointer stays null, and that is what showsSystemDefault() reads.
    if (isCurrent && followsSystem) {
        m_systemDefault =
            new TextLabel(QStringLiteral("System Default"), TextStyle::caption, QVColors::Tone::secondary, this);
        m_systemDefault->setReadableWhenDisabled(true);
        names->addWidget(m_systemDefault);
    }
    row->addLayout(names, 1);

    if (isCurrent) {
        auto* check = new SymbolView(QStringLiteral("checkmark.circle.fill"), 15, this);
        check->setColour(QVColors::accent());
        row->addWidget(check);
    }
}

bool MicrophoneRow::showsSystemDefault() const {
    return m_systemDefault != nullptr;
}

void MicrophoneRow::mouseReleaseEvent(QMouseEvent* event) {
    // Qt sends the release to the widget that was pressed, even when the pointer has since left
    // it. The test of the position lets a user drag off the row to take the press back.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        Q_EMIT clicked();
    }
    // The base class still works on this row after clicked() has been handled, so a receiver must
    // not delete the row at once; deleteLater() is the way to drop it.
    Card::mouseReleaseEvent(event);
}

void MicrophoneRow::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        Q_EMIT clicked();
        // The event arrives accepted, so returning without the base handler keeps the key from
        // going on to the parent.
        return;
    }
    Card::keyPressEvent(event);
}
