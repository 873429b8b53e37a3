#include "ui/dashboard/InputLevelCard.h"

#include "ui/common/Appearance.h"
#include "ui/common/QVColors.h"
#include "ui/common/TextLabel.h"
#include "ui/dashboard/DashboardFonts.h"
#include "ui/dashboard/VUMeterView.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QVBoxLayout>

namespace {
constexpr int kCaptionSpacing = 6;
}  // namespace

InputLevelCard::InputLevelCard(Recorder& recorder, RecordingState recordingState, Clock& clock, QWidget* parent)
    : DashboardCard(QStringLiteral("Audio Level"), 4, Fit::filled, parent),
      m_meter(new VUMeterView(recorder, recordingState, clock, this)),
      m_caption(DashboardFonts::caption(QStringLiteral("Audio Level"), this)),
      m_recording(DashboardFonts::caption(QStringLiteral("● Recording…"), this)) {
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setAccessibleName(QStringLiteral("Audio Level"));
    // The meter fills what the card leaves it: its canvas is the card's column less the caption.
    content()->addWidget(m_meter, 1);
    auto* captionRow = new QHBoxLayout;
    captionRow->setContentsMargins(0, 0, 0, 0);
    captionRow->setSpacing(kCaptionSpacing);
    captionRow->addStretch(1);
    captionRow->addWidget(m_caption);
    captionRow->addWidget(m_recording);
    captionRow->addStretch(1);
    content()->addLayout(captionRow);
    m_meter->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_recording->setVisible(recordingState == RecordingState::recording);
    recolour();
}

void InputLevelCard::setRecordingState(RecordingState state) {
    m_meter->setRecordingState(state);
    m_recording->setVisible(state == RecordingState::recording);
}

QString InputLevelCard::captionText() const {
    return m_recording->isHidden() ? m_caption->text() : m_caption->text() + u' ' + m_recording->text();
}

void InputLevelCard::changeEvent(QEvent* event) {
    DashboardCard::changeEvent(event);
    if (Appearance::isPaletteChange(event)) {
        recolour();
    }
}

void InputLevelCard::recolour() {
    m_recording->setColour(QVColors::hue(QVColors::Hue::red, palette()));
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
