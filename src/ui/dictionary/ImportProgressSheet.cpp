#include "ui/dictionary/ImportProgressSheet.h"

#include "ui/common/QVColors.h"
#include "ui/common/TextLabel.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QProgressBar>
#include <QVBoxLayout>

namespace {

constexpr int kProgressSpacing = 12;

}  // namespace

ImportProgressSheet::ImportProgressSheet(const QString& fileName, QWidget* parent)
    : SheetDialog(QStringLiteral("Importing Dictionary"), kWidth, kDefaultMargin, kProgressSpacing, parent),
      m_bar(new QProgressBar) {
    addTitle(QStringLiteral("Importing Dictionary"), TextStyle::headline);
    auto* name = new TextLabel(fileName, TextStyle::caption, QVColors::Tone::secondary);
    name->setElideMode(Qt::ElideMiddle);
    name->setAlignment(Qt::AlignHCenter);
    column()->addWidget(name);
    m_bar->setRange(0, 100);
    m_bar->setTextVisible(false);
    column()->addWidget(m_bar);
    fitHeight();
}

void ImportProgressSheet::setProgress(int percent) {
    m_bar->setValue(percent);
}

int ImportProgressSheet::progress() const {
    return m_bar->value();
}

void ImportProgressSheet::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    SheetDialog::keyPressEvent(event);
}

void ImportProgressSheet::closeEvent(QCloseEvent* event) {
    // Only the user's close (from the window manager) waits for the import; refusing the app's own
    // close would keep the sheet over the page for good and stop Quelvox from quitting.
    if (event->spontaneous()) {
        event->ignore();
        return;
    }
    SheetDialog::closeEvent(event);
}
