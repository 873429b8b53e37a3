#include "ui/dashboard/InputLevelCard.h"

#include "ui/common/TextLabel.h"
#include "ui/dashboard/DashboardFonts.h"
#include "ui/dashboard/VUMeterView.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QVBoxLayout>

InputLevelCard::InputLevelCard(Recorder& recorder, RecordingState recordingState, Clock& clock, QWidget* parent)
    : DashboardCard(QStringLiteral("Audio Level"), 4, Fit::filled, parent),
      m_meter(new VUMeterView(recorder, recordingState, clock, this)) {
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setAccessibleName(QStringLiteral("Audio Level"));
    // The meter fills what the card leaves it: its canvas is the card's column less the caption.
    content()->addWidget(m_meter, 1);
    content()->addWidget(DashboardFonts::caption(QStringLiteral("Audio Level"), this), 0, Qt::AlignHCenter);
    m_meter->setAttribute(Qt::WA_TransparentForMouseEvents);
}

void InputLevelCard::mousePressEvent(QMouseEvent* event) {
    m_pressed = event->button() == Qt::LeftButton;
    event->accept();
}

void InputLevelCard::mouseReleaseEvent(QMouseEvent* event) {
    const bool click = m_pressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    m_pressed = false;
    event->accept();
    if (click) {
        Q_EMIT clicked();
    }
}

void InputLevelCard::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        Q_EMIT clicked();
        return;
    }
    DashboardCard::keyPressEvent(event);
}
