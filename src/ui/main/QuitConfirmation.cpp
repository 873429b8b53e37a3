#include "ui/main/QuitConfirmation.h"

#include "controller/TranscriptionState.h"
#include "platform/base/Logging.h"
#include "platform/store/ModelContext.h"
#include "ui/common/ConfirmationSheet.h"

#include <QWidget>

QUELVOX_LOGGING_CATEGORY(lcQuitConfirmation, "QuelvoxApp")

QString QuitConfirmation::message(bool diskFull) {
    const QString kept =
        diskFull ? QStringLiteral("The disk is full, so your latest dictation could not be saved yet. Quelvox keeps "
                                  "its text and recording while it runs and saves them as soon as there is room.")
                 : QStringLiteral("Your latest dictation could not be saved yet. Quelvox keeps its text and "
                                  "recording while it runs and keeps trying to save them.");
    return kept + QStringLiteral(
                      " If you quit now, the text is not kept, but the recording is: the next start shows it as an "
                      "interrupted entry, and a retry transcribes it again.");
}

QuitConfirmation::QuitConfirmation(TranscriptionState& state, std::function<void()> quit, QObject* parent)
    : QObject(parent), m_state(state), m_quit(std::move(quit)) {}

QuitConfirmation::~QuitConfirmation() {
    delete m_sheet.data();
}

ConfirmationSheet* QuitConfirmation::sheet() const {
    return m_sheet.data();
}

void QuitConfirmation::request(QWidget* window) {
    if (m_sheet) {
        m_sheet->raise();
        m_sheet->activateWindow();
        return;
    }
    if (m_state.storeUnsavedDictationsNow()) {
        m_quit();
        return;
    }
    qCWarning(lcQuitConfirmation) << "Quit asked while a dictation is not saved yet: asking first";
    QWidget* over = window != nullptr && window->isVisible() ? window : nullptr;
    ConfirmationSheet* sheet = ConfirmationSheet::confirmation(over, kTitle, message(m_state.unsavedForLackOfRoom()),
                                                               kQuitAnyway, kKeepRunning);
    sheet->setObjectName(QStringLiteral("quitConfirmation"));
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    connect(sheet, &ConfirmationSheet::confirmed, this, [this] {
        qCWarning(lcQuitConfirmation) << "Quitting with a dictation not saved: its recording is kept for a retry";
        m_quit();
    });
    connect(sheet, &QDialog::rejected, this,
            [] { qCInfo(lcQuitConfirmation) << "Quelvox keeps running until the dictation can be saved"; });
    // The regular retry stored it while the user read: nothing holds the quit back any more.
    connect(&m_state.modelContext(), &ModelContext::didSave, sheet, [this, sheet] {
        if (!m_state.hasUnsavedDictation()) {
            qCInfo(lcQuitConfirmation) << "The dictation is saved: quitting as asked";
            sheet->accept();
            m_quit();
        }
    });
    m_sheet = sheet;
    sheet->open();
    sheet->raise();
    sheet->activateWindow();
}
