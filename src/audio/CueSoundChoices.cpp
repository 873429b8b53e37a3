#include "audio/CueSoundChoices.h"

namespace CueSoundChoices {

const QStringList& bundledKeys() {
    static const QStringList keys = [] {
        QStringList made;
        for (const char* name : {"tap-hi",
                                 "tap-lo",
                                 "claps-hi",
                                 "claps-lo",
                                 "computer-1",
                                 "computer-2",
                                 "computer-3",
                                 "kalimba-start",
                                 "kalimba-stop",
                                 "kalimba-cancel",
                                 "kalimba-tone-start",
                                 "kalimba-tone-stop",
                                 "kalimba-tone-cancel",
                                 "marimba-start",
                                 "marimba-stop",
                                 "marimba-cancel",
                                 "808-attack-start",
                                 "808-attack-stop",
                                 "808-attack-cancel",
                                 "808-tone-start",
                                 "808-tone-stop",
                                 "808-tone-cancel",
                                 "gentle-start",
                                 "gentle-stop",
                                 "gentle-cancel"}) {
            made << QStringLiteral("bundled:") + QString::fromLatin1(name);
        }
        return made;
    }();
    return keys;
}

const QStringList& systemNames() {
    static const QStringList names{
        QStringLiteral("Basso"),     QStringLiteral("Blow"),  QStringLiteral("Bottle"), QStringLiteral("Frog"),
        QStringLiteral("Funk"),      QStringLiteral("Glass"), QStringLiteral("Hero"),   QStringLiteral("Morse"),
        QStringLiteral("Ping"),      QStringLiteral("Pop"),   QStringLiteral("Purr"),   QStringLiteral("Sosumi"),
        QStringLiteral("Submarine"), QStringLiteral("Tink"),
    };
    return names;
}

}  // namespace CueSoundChoices
