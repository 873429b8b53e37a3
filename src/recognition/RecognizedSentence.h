#pragma once

#include <QString>

// The words of the system speech engine as the system recogniser it stands in for gives them: a
// sentence. pocketsphinx hears words in lower case without punctuation ("thanks i will call you
// tomorrow"); the recogniser returns "Thanks I will call you tomorrow." The smart insert fits that
// sentence to the cursor afterwards, as it does whisper's.
namespace RecognizedSentence {

// English words: the first letter a capital, the pronoun "I" and its contractions ("I'm", "I'll",
// "I've", "I'd") in capitals, and a full stop after a last word that ends in a letter or digit (a text
// that ends in a mark of its own keeps it). Surrounding white space goes; empty text stays empty.
QString fromWords(const QString& words);

}  // namespace RecognizedSentence
