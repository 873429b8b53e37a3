/*
 * Lays out Retry, System Speech and Import in one row, with a caption and an import error below,
 * and hands each press to the model. Which of them show is worked out in refresh() from the model
 * and its installer; the one state kept here is whether the caption is wanted. The import path
 * comes from a chooser shared by all instances, or from the file dialog when none is installed.
 */
#include "ui/onboarding/ModelChoices.h"

#include "ui/common/FileDialogFolder.h"
#include "ui/common/QVColors.h"
#include "ui/common/TextLabel.h"
#include "ui/onboarding/CapsuleActionButton.h"
#include "ui/onboarding/DefaultModelInstaller.h"
#include "ui/onboarding/OnboardingColors.h"
#include "ui/onboarding/OnboardingModel.h"

#include <QFileDialog>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {

constexpr int kModelChoicesSpacing = 10;
constexpr int kButtonSpacing = 8;
// Three capsules side by side within the page's width.
const CapsuleActionButton::Look kLook = CapsuleActionButton::compact();

// One chooser for the whole program, built on first use. It starts empty, which stands for the
// real dialog.
ModelChoices::FileChooser& installedChooser() {
    static ModelChoices::FileChooser chooser;
    return chooser;
}

// A cancelled dialog gives an empty path, which is passed on like any other.
QString chooseWithDialog(QWidget* parent) {
    using Purpose = FileDialogFolder::Purpose;
    const QString path = QFileDialog::getOpenFileName(parent, QStringLiteral("Import Model"),
                                                      FileDialogFolder::startFor(Purpose::modelImport),
                                                      QStringLiteral("Whisper models (*.bin)"));
    FileDialogFolder::remember(Purpose::modelImport, path);
    return path;
}

}  // namespace

// Reaches existing widgets too, since the chooser is looked up at each press and not when the
// button is built.
void ModelChoices::installFileChooser(FileChooser chooser) {
    installedChooser() = std::move(chooser);
}

ModelChoices::ModelChoices(OnboardingModel& model, QWidget* parent) : QWidget(parent), m_model(model) {
    setObjectName(QStringLiteral("modelChoices"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(kModelChoicesSpacing);
    auto* row = new QHBoxLayout;
    row->setSpacing(kButtonSpacing);
    // With the stretch at the other end this keeps the row centred, however many of its buttons
    // are hidden.
    row->addStretch(1);
    m_retry = new CapsuleActionButton(QStringLiteral("arrow.clockwise"), QStringLiteral("Retry"), kLook, this);
    m_retry->setObjectName(QStringLiteral("retryDownload"));
    connect(m_retry, &QAbstractButton::clicked, this, [this] { m_model.retryDownload(); });
    row->addWidget(m_retry);
    m_systemSpeech =
        new CapsuleActionButton(QStringLiteral("waveform"), QStringLiteral("Use System Speech"), kLook, this);
    m_systemSpeech->setObjectName(QStringLiteral("useSystemSpeech"));
    m_systemSpeech->setToolTip(systemSpeechText);
    connect(m_systemSpeech, &QAbstractButton::clicked, this, [this] { m_model.useSystemSpeech(); });
    row->addWidget(m_systemSpeech);
    m_import =
        new CapsuleActionButton(QStringLiteral("square.and.arrow.down"), QStringLiteral("Import Model…"), kLook, this);
    m_import->setObjectName(QStringLiteral("importModel"));
    connect(m_import, &QAbstractButton::clicked, this, [this] {
        const FileChooser& chooser = installedChooser();
        m_model.importModel(chooser ? chooser(window()) : chooseWithDialog(window()));
    });
    row->addWidget(m_import);
    row->addStretch(1);
    column->addLayout(row);

    m_caption = new TextLabel(systemSpeechText, TextStyle::caption, QVColors::Tone::secondary, this);
    m_caption->setAlignment(Qt::AlignCenter);
    m_caption->setWordWrap(true);
    column->addWidget(m_caption);
    m_importError = new TextLabel(QString(), TextStyle::caption, QVColors::Tone::primary, this);
    OnboardingColors::tint(m_importError, QVColors::Hue::red);
    m_importError->setAlignment(Qt::AlignCenter);
    m_importError->setWordWrap(true);
    column->addWidget(m_importError);
    refresh();
}

// Refreshes first so that the choice rests on the current state. isVisibleTo(this) tells whether
// the button is hidden within this widget, so it answers rightly even before the page itself is on
// screen.
void ModelChoices::focusSuggested() {
    refresh();
    QWidget* suggested = m_systemSpeech->isVisibleTo(this) ? static_cast<QWidget*>(m_systemSpeech) : m_import;
    suggested->setFocus(Qt::OtherFocusReason);
}

void ModelChoices::setExplained(bool explained) {
    m_explained = explained;
    refresh();
}

void ModelChoices::setRetryLeads(bool leads) {
    m_retry->setFilled(leads);
}

void ModelChoices::refresh() {
    const DefaultModelInstaller& installer = m_model.installer();
    // An error alone is not enough: while a new download runs, Retry stays away.
    m_retry->setVisible(installer.error() && !installer.isDownloading());
    const bool systemSpeech = m_model.canUseSystemSpeech();
    m_systemSpeech->setVisible(systemSpeech);
    m_caption->setVisible(systemSpeech && m_explained);
    // Disabled during an import, so a second one cannot be started from here.
    m_import->setEnabled(!m_model.isImporting());
    m_import->setText(m_model.isImporting() ? QStringLiteral("Importing…") : QStringLiteral("Import Model…"));
    m_importError->setText(m_model.importError());
    // Hidden when empty, so the column keeps no gap for it.
    m_importError->setVisible(!m_model.importError().isEmpty());
}
