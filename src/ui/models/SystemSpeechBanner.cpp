/*
 * Builds an orange panel with a microphone symbol, a title and a text, and below them a button
 * that opens the package's web page. Everything is set up once in the constructor. The plate's
 * colours go to TintedPanel as functions of the palette, not as finished colours.
 */
#include "ui/models/SystemSpeechBanner.h"

#include "ui/common/LinkOpener.h"
#include "ui/common/SymbolView.h"
#include "ui/common/TextLabel.h"
#include "ui/common/TextStyle.h"
#include "ui/models/ModelButton.h"
#include "ui/models/OrangePlate.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

QUrl SystemSpeechBanner::packageAddress() {
    // Strict mode turns a malformed address into an invalid QUrl instead of correcting it, and the
    // click handler tests for that.
    return QUrl(QStringLiteral("https://packages.debian.org/bookworm/pocketsphinx-en-us"), QUrl::StrictMode);
}

SystemSpeechBanner::SystemSpeechBanner(QWidget* parent)
    : TintedPanel(12, OrangePlate::fill, OrangePlate::border, parent) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(10);

    auto* row = new QHBoxLayout();
    row->setSpacing(10);
    auto* symbol = new SymbolView(QStringLiteral("mic.fill"), 24, this);
    symbol->setTone(QVColors::Tone::secondary);
    row->addWidget(symbol, 0, Qt::AlignVCenter);
    auto* texts = new QVBoxLayout();
    texts->setSpacing(4);
    auto* title =
        new TextLabel(tr("English speech from your distribution"), TextStyle::headline, QVColors::Tone::primary, this);
    title->setSystemFont(13, QFont::DemiBold);
    texts->addWidget(title);
    // The header above names the package: said once.
    auto* body = new TextLabel(tr("Once installed, the package adds an English speech engine that runs on this "
                                  "computer \u2014 no Whisper model to download."),
                               TextStyle::callout, QVColors::Tone::secondary, this);
    body->setSystemFont(12);
    body->setWordWrap(true);
    texts->addWidget(body);
    // The stretch gives the texts the width beside the symbol, within which the body wraps.
    row->addLayout(texts, 1);
    column->addLayout(row);

    m_learn =
        new ModelButton(tr("Learn about the speech package"), QStringLiteral("arrow.up.right.square"),
                        TextStyles::systemFont(12, QFont::Medium), ModelButton::Style::bordered, std::nullopt, this);
    // Aligned left, the button keeps to its own size instead of filling the column's width.
    column->addWidget(m_learn, 0, Qt::AlignLeft);
    // The handler captures nothing, since the address comes from a static function; the banner as
    // context ends the connection when it is destroyed.
    connect(m_learn, &QPushButton::clicked, this, [] {
        const QUrl address = packageAddress();
        if (address.isValid()) {
            LinkOpener::open(address);
        }
    });
}
