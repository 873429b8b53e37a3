#pragma once

#include <QString>

// Breaks long dictated prose into readable paragraphs: sentences are grouped into paragraphs of about
// fifty words or four substantial sentences, a very short tail stays with the paragraph before it,
// and the user's own line breaks are kept. Safe to call from any thread (each
// thread keeps its own sentence and word iterators).
namespace WhisperTextFormatter {

QString format(const QString& text);

}  // namespace WhisperTextFormatter
