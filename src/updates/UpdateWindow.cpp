/*
 * Builds one dialog that can show every step of an update and starts with its optional parts
 * hidden. The setters fill a part and show or hide it by whether it has content, so a caller sets
 * just what its step needs. Buttons are added afterwards, and a click on one closes the dialog
 * with the result it was given. The getters read the texts back from the widgets, with no second
 * copy kept.
 */
#include "updates/UpdateWindow.h"

#include "ui/common/QVColors.h"
#include "ui/common/SymbolView.h"
#include "ui/common/TextLabel.h"
#include "ui/common/TextStyle.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextList>
#include <QVBoxLayout>

namespace {

constexpr int kWindowIconSize = 64;
constexpr int kTextWidth = 380;
constexpr int kNotesHeight = 160;
constexpr int kNotesInset = 8;
// QProgressBar counts in int while downloads are counted in 64 bits, so the bar runs over a fixed
// 1000 steps and the bytes are scaled to them.
constexpr int kProgressSteps = 1000;

QString sizeText(qint64 bytes) {
    return QLocale().formattedDataSize(bytes, 1, QLocale::DataSizeSIFormat);
}

}  // namespace

UpdateWindow::UpdateWindow(QWidget* parent)
    : QDialog(parent),
      m_heading(new TextLabel(QString(), TextStyle::headline, QVColors::Tone::primary, this)),
      m_text(new TextLabel(QString(), TextStyle::body, QVColors::Tone::primary, this)),
      m_notesTitle(new TextLabel(QStringLiteral("What’s new:"), TextStyle::headline, QVColors::Tone::primary, this)),
      m_notes(new QPlainTextEdit(this)),
      m_progress(new QProgressBar(this)),
      m_caption(new TextLabel(QString(), TextStyle::callout, QVColors::Tone::secondary, this)),
      m_buttons(new QHBoxLayout) {
    setWindowTitle(QStringLiteral("Software Update"));
    // The dialog deletes itself once it is closed, by a button or by the user. A plain pointer
    // kept to it would dangle, which is why UpdateDialogs holds it in a QPointer.
    setAttribute(Qt::WA_DeleteOnClose);

    QWidget* icon = nullptr;
    // An application without a window icon still gets a picture of the same size, so the layout
    // stays the same. The pixel ratio keeps the pixmap sharp on a scaled display.
    if (const QIcon appIcon = QApplication::windowIcon(); !appIcon.isNull()) {
        auto* label = new QLabel(this);
        label->setPixmap(appIcon.pixmap(QSize(kWindowIconSize, kWindowIconSize), devicePixelRatioF()));
        icon = label;
    } else {
        icon = new SymbolView(QStringLiteral("mic.circle.fill"), kWindowIconSize, this);
    }
    m_heading->setTextStyle(TextStyle::title3, QFont::DemiBold);
    m_heading->setWordWrap(true);
    // Every state is as wide as the one with text: a short window would break its heading mid-name.
    // Wider with a larger desktop font, so the words keep their lines.
    m_heading->setMinimumWidth(TextStyles::scaled(kTextWidth));
    m_text->setWordWrap(true);
    m_text->setFixedWidth(TextStyles::scaled(kTextWidth));
    m_text->hide();
    m_notes->setReadOnly(true);
    m_notes->setFixedHeight(TextStyles::scaled(kNotesHeight));
    // The notes keep off their box's edge, as the text of every other field does.
    m_notes->document()->setDocumentMargin(TextStyles::scaled(kNotesInset));
    m_notes->hide();
    m_notesTitle->hide();
    m_progress->setRange(0, kProgressSteps);
    m_progress->setTextVisible(false);
    m_progress->hide();
    m_caption->hide();

    auto* column = new QVBoxLayout;
    column->setSpacing(10);
    column->addWidget(m_heading);
    column->addWidget(m_text);
    // The title stands with its notes, closer to them than to the text above.
    auto* notes = new QVBoxLayout;
    notes->setSpacing(4);
    notes->addWidget(m_notesTitle);
    notes->addWidget(m_notes);
    column->addLayout(notes);
    column->addWidget(m_progress);
    column->addWidget(m_caption);
    column->addStretch();

    auto* top = new QHBoxLayout;
    top->setSpacing(16);
    top->addWidget(icon, 0, Qt::AlignTop);
    top->addLayout(column, 1);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 16);
    layout->setSpacing(16);
    layout->addLayout(top);
    m_buttons->setSpacing(8);
    // The stretch goes in first and takes up the free width, so buttons appended later gather at
    // the right edge in the order they were added.
    m_buttons->addStretch();
    layout->addLayout(m_buttons);
}

void UpdateWindow::setHeading(const QString& heading) {
    m_heading->setText(heading);
}

// An empty text hides its label, so the column leaves no gap for it.
void UpdateWindow::setText(const QString& text) {
    m_text->setText(text);
    m_text->setVisible(!text.isEmpty());
}

void UpdateWindow::setNotes(const QString& notes) {
    // Shown as text: markup from the network is never interpreted, nor anything fetched for it. Only a
    // list keeps its shape, each of its items a line with a bullet.
    QString plain = notes;
    // A single '<' is enough to send the notes through the HTML reader; other notes keep their
    // text as it came. The reader's document serves just to split the notes into blocks, whose
    // bare text is joined again with line breaks, so "<p>One</p><ul><li>Two</li></ul>" becomes
    // "One" and, on the next line, "• Two".
    if (notes.contains(QLatin1Char('<'))) {
        QTextDocument document;
        QTextCursor(&document).insertFragment(QTextDocumentFragment::fromHtml(notes));
        QStringList lines;
        for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
            QString line = block.text();
            line.remove(QChar::ObjectReplacementCharacter);  // where an image would have been
            // An item that is blank, perhaps because it held nothing but an image, gets no bullet,
            // which would otherwise stand alone on its line.
            if (block.textList() != nullptr && !line.trimmed().isEmpty()) {
                line.prepend(QStringLiteral("•\u2002"));
            }
            lines << line;
        }
        plain = lines.join(QLatin1Char('\n'));
    }
    plain.remove(QChar::ObjectReplacementCharacter);
    m_notes->setPlainText(plain.trimmed());
    // Judged after trimming, so notes of nothing but blanks hide both the box and its title.
    const bool shown = !plain.trimmed().isEmpty();
    m_notes->setVisible(shown);
    m_notesTitle->setVisible(shown);
}

void UpdateWindow::setProgress(qint64 received, qint64 total, const QString& caption) {
    if (total <= 0) {
        m_progress->setRange(0, 0);
    } else {
        m_progress->setRange(0, kProgressSteps);
        // Multiplied before dividing, as whole-number division would otherwise give 0 until the
        // end: 5000000 of 20000000 bytes gives step 250. The clamp holds the bar at full if more
        // arrives than was announced.
        m_progress->setValue(
            static_cast<int>(std::clamp<qint64>(received * kProgressSteps / total, 0, kProgressSteps)));
    }
    m_progress->show();
    const QString shown =
        caption.isEmpty() && total > 0 ? QStringLiteral("%1 of %2").arg(sizeText(received), sizeText(total)) : caption;
    m_caption->setText(shown);
    m_caption->setVisible(!shown.isEmpty());
}

QPushButton* UpdateWindow::addButton(const QString& text, int result, bool isDefault) {
    auto* button = new QPushButton(text, this);
    m_buttons->addWidget(button);
    button->setDefault(isDefault);
    // Qt makes the buttons of a dialog auto-default, so whichever has the focus would answer
    // Return. Turning this off for the others leaves Return to the button chosen as default.
    button->setAutoDefault(isDefault);
    connect(button, &QPushButton::clicked, this, [this, result] { done(result); });
    return button;
}

QString UpdateWindow::heading() const {
    return m_heading->text();
}

QString UpdateWindow::text() const {
    return m_text->text();
}

QString UpdateWindow::notes() const {
    return m_notes->isVisible() || !m_notes->toPlainText().isEmpty() ? m_notes->toPlainText() : QString();
}

// Compares the whole label exactly and returns the first match, or null when no button carries it.
QPushButton* UpdateWindow::button(const QString& text) const {
    for (QPushButton* candidate : findChildren<QPushButton*>()) {
        if (candidate->text() == text) {
            return candidate;
        }
    }
    return nullptr;
}
