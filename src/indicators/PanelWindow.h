#pragma once

#include <QPainterPath>
#include <QWidget>

// The one window recipe of the recorder panels and toasts: a frameless, translucent top-level window
// above all others on every desktop, left out of the taskbar and pager, that never takes the keyboard
// focus, so showing it never disturbs the application being dictated into. Not a Qt::Tool window:
// some window managers hide the tool windows of an application that is not active, and Quelvox is
// never the active one while the user dictates.
//
// Without a compositing manager translucent pixels come out opaque, so the window is then cut to its
// outline().
class PanelWindow : public QWidget {
    Q_OBJECT

public:
    enum class Role {
        toast,             // a notification that clicks pass through
        question,          // a notification with buttons
        floatingRecorder,  // a utility window the user can drag
        notchStrip,        // override-redirect, so that it may cover a top panel
    };

    explicit PanelWindow(Role role, QWidget* parent = nullptr);

    Role role() const { return m_role; }

    // Shows the window without activating it, with its hints in place before it is mapped.
    void orderFront();

    // Whether a compositing manager draws translucent windows (X11); true elsewhere.
    static bool compositingActive();

    // For windows that are not a subclass: the shape to cut to, instead of the whole window.
    void setOutline(const QPainterPath& outline);

protected:
    // The visible shape, in the window's own coordinates; the whole window by default.
    virtual QPainterPath outline() const;
    // Recomputes the cut-out after outline() changed without a resize.
    void updateShape();

    void resizeEvent(QResizeEvent* event) override;

private:
    void applyNativeHints();

    Role m_role;
    QPainterPath m_outline;
    bool m_hintsApplied = false;
    bool m_compositing = true;
};
