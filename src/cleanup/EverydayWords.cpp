#include "cleanup/EverydayWords.h"

#include <QSet>

namespace EverydayWords {

bool contains(const QString& lowerCaseWord) {
    static const QSet<QString> words = [] {
        const QString list = QStringLiteral(
            // Pronouns, articles and determiners.
            "i me my mine you your yours he him his she her hers it its we us our ours they them their theirs "
            "a an the this that these those some any no all every each other another what which who whose "
            "there here where when why how one two three first last next more most much many few own same "
            // Joining words and small adverbs.
            "and or but so if then than as at by for from in into of off on out over to up down with about "
            "after before around through under again too very just also only still even now back away well "
            "yes not "
            // The most frequent verbs.
            "is are was were be been am do does did done have has had will would can could should may might "
            "must get got go goes going went come came make made take took give gave know think see say said "
            "tell told want need like look use find put keep let send call try feel leave mean help show ask "
            "start stop turn move live play run read write talk meet pay buy bring hold set wait love "
            // Everyday nouns.
            "time day week month year today tomorrow tonight morning evening night way thing things people "
            "man woman kids family friend friends name email mail address phone number home house work job "
            "office team plan life world hand part place point problem question idea money car door room "
            "book word line end side water food school meeting message list note notes company boss mom dad "
            "wife husband sister brother son daughter website account password birthday "
            // Everyday adjectives.
            "good new old great big small little long high right left best better sure real nice whole full "
            "free late early");
        const QStringList split = list.split(u' ', Qt::SkipEmptyParts);
        return QSet<QString>(split.cbegin(), split.cend());
    }();
    return words.contains(lowerCaseWord);
}

}  // namespace EverydayWords
