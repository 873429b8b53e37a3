#pragma once

#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <unicode/uversion.h>

U_NAMESPACE_BEGIN
class RegexPattern;
U_NAMESPACE_END

// Regular expressions in ICU's dialect, the one every text rule of the app is written in (inline
// flags such as "(?i)", `\b`, `\w`, Unicode case folding). Positions are UTF-16 offsets, so they are
// QString indices as they stand. Compiled patterns are shared and cached by their text; a pattern that
// does not compile yields no Regex and callers skip the rule. Matching is safe from any thread.
class Regex {
public:
    struct Match {
        qsizetype start = 0;
        qsizetype length = 0;
        // Start and length of each capture group (group 0 is the whole match); a group that took no
        // part in the match has start -1.
        QList<std::pair<qsizetype, qsizetype>> groups;

        qsizetype end() const { return start + length; }
        // The text of group `n`, or an empty string when it did not participate or does not exist.
        QString captured(const QString& subject, int n = 0) const;
    };

    // The compiled pattern, from the cache when it was compiled before; nullptr when it does not
    // compile (the failure is remembered too, so a bad user rule costs one attempt).
    static std::shared_ptr<const Regex> cached(const QString& pattern);
    // Compiles without touching the cache.
    static std::shared_ptr<const Regex> compile(const QString& pattern);
    // Drops every cached pattern.
    static void clearCache();

    // `text` as a pattern that matches exactly that text.
    static QString escapedPattern(const QString& text);

    const QString& pattern() const { return m_pattern; }

    bool contains(const QString& subject) const;
    std::optional<Match> firstMatch(const QString& subject, qsizetype from = 0) const;
    QList<Match> allMatches(const QString& subject) const;
    // allMatches() for a pattern whose every match is a (possibly empty) run of characters for which
    // `isLeadIn` holds, followed by text that starts at one of `anchors` (ascending positions in
    // `subject`), such as "optional spaces and commas, then a word". Only the positions from the start of
    // such a run to its anchor are tried, so a long text costs a search for the anchors instead of a
    // match attempt at every position. The result is that of allMatches() provided the anchors include
    // every position where the part after a match's lead-in can start and no match is empty.
    QList<Match> allMatchesAnchored(const QString& subject, const std::vector<qsizetype>& anchors,
                                    const std::function<bool(QChar)>& isLeadIn) const;

    // Every match replaced by `replacement` inserted as it stands: no "$1", no backslash escapes.
    QString replaceAllLiteral(const QString& subject, const QString& replacement) const;
    // Every match replaced by a template in which "$n" is group n and a backslash escapes the next
    // character.
    QString replaceAllTemplate(const QString& subject, const QString& replacementTemplate) const;
    // Every match replaced by what `make` returns for it.
    QString replaceAll(const QString& subject, const std::function<QString(const Match&)>& make) const;
    // `matches` (ascending and apart, as allMatches() gives them) replaced by what `make` returns.
    static QString replaced(const QString& subject, const QList<Match>& matches,
                            const std::function<QString(const Match&)>& make);

    ~Regex();
    Regex(const Regex&) = delete;
    Regex& operator=(const Regex&) = delete;

private:
    Regex(QString pattern, std::unique_ptr<icu::RegexPattern> compiled);

    QString m_pattern;
    std::unique_ptr<icu::RegexPattern> m_compiled;
};
