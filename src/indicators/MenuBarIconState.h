#pragma once

#include "app/TranscriptionState.h"

#include <QIcon>
#include <QImage>
#include <QObject>
#include <QPointer>

#include <vector>

// The tray image. One instance lives as long as the process; the tray icon shows image() and follows
// imageChanged(). The image is static for now: a white microphone on a blue badge, which reads on light
// and dark panels alike, since no panel tells us its colour.
class MenuBarIconState : public QObject {
    Q_OBJECT
    Q_PROPERTY(QImage image READ image NOTIFY imageChanged)

public:
    // Large enough for the biggest tray slots; smaller slots get their own rendering through icon().
    static constexpr int kImageSize = 64;

    explicit MenuBarIconState(QObject* parent = nullptr);

    QImage image() const { return m_image; }
    // The image drawn at each common tray size, so small panels get a sharp glyph, not a scaled one.
    QIcon icon() const;

    // The idle image at size × size pixels.
    static QImage render(int size);

    // Makes the image follow this controller, dropping any earlier binding. Called by the launch wiring
    // and again whenever the tray is set up, so a repeated call must leave exactly one binding.
    void bind(TranscriptionState* transcriptionState);
    TranscriptionState* boundState() const { return m_boundState; }

Q_SIGNALS:
    void imageChanged();

private:
    void refresh();

    QImage m_image;
    QPointer<TranscriptionState> m_boundState;
    std::vector<QMetaObject::Connection> m_bindings;
};
