#pragma once

#include "ui/common/TextStyle.h"

#include <QAbstractButton>
#include <QUrl>

// A link: text in the accent colour, underlined under the pointer, that opens its address in the
// desktop's browser when clicked.
class LinkButton : public QAbstractButton {
    Q_OBJECT

public:
    LinkButton(const QString& text, const QUrl& url, TextStyle style = TextStyle::body, QWidget* parent = nullptr);

    QUrl url() const { return m_url; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QUrl m_url;
    bool m_hovered = false;
};
