#include "ui/history/SelectableTextView.h"

#include "ui/common/TextStyle.h"
#include "ui/dictionary/DictionaryTextView.h"

#include <QAbstractTextDocumentLayout>
#include <QEvent>
#include <QResizeEvent>
#include <QTextDocument>

#include <cmath>
#include <memory>

SelectableTextView::SelectableTextView(const QString& text, std::function<void(const QString&)> onAddToDictionary,
                                       QWidget* parent)
    : QWidget(parent), m_textView(new DictionaryTextView(this)) {
    m_textView->setReadOnly(true);
    m_textView->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_textView->setAcceptRichText(false);
    m_textView->setFrameShape(QFrame::NoFrame);
    m_textView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_textView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_textView->setLineWrapMode(QTextEdit::WidgetWidth);
    m_textView->setContentsMargins(0, 0, 0, 0);
    // Flush with the edges: no margin around the document.
    m_textView->document()->setDocumentMargin(0);
    m_textView->viewport()->setAutoFillBackground(false);
    m_textView->setAutoFillBackground(false);
    m_textView->onAddToDictionary = std::move(onAddToDictionary);
    applyStyle();
    m_textView->setPlainText(text);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void SelectableTextView::setText(const QString& text) {
    if (m_textView->toPlainText() == text) {
        return;
    }
    m_textView->setPlainText(text);
    updateGeometry();
}

QString SelectableTextView::text() const {
    return m_textView->toPlainText();
}

void SelectableTextView::setOnAddToDictionary(std::function<void(const QString&)> callback) {
    m_textView->onAddToDictionary = std::move(callback);
}

QSize SelectableTextView::sizeThatFits(std::optional<int> width) const {
    const int proposed = width.value_or(kDefaultWidth);
    // Measured on a copy: the view lays out its own document for its own width whenever it likes.
    const std::unique_ptr<QTextDocument> document(m_textView->document()->clone());
    document->setTextWidth(std::max(proposed, 1));
    return {proposed, static_cast<int>(std::ceil(document->size().height()))};
}

int SelectableTextView::heightForWidth(int width) const {
    return sizeThatFits(width).height();
}

QSize SelectableTextView::sizeHint() const {
    return sizeThatFits(width() > 0 ? std::optional<int>(width()) : std::nullopt);
}

QSize SelectableTextView::minimumSizeHint() const {
    return {0, heightForWidth(std::max(width(), 1))};
}

void SelectableTextView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    m_textView->setGeometry(rect());
    m_textView->document()->setTextWidth(std::max(width(), 1));
    if (event->oldSize().width() != event->size().width()) {
        updateGeometry();
    }
}

void SelectableTextView::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ApplicationFontChange) {
        applyStyle();
    }
}

void SelectableTextView::applyStyle() {
    m_textView->setFont(TextStyles::font(TextStyle::body));
    QPalette palette = m_textView->palette();
    // No background of its own: whatever the pane draws behind it shows through.
    palette.setColor(QPalette::Base, Qt::transparent);
    palette.setColor(QPalette::Text, this->palette().color(QPalette::WindowText));
    m_textView->setPalette(palette);
}
