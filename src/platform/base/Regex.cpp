#include "platform/base/Regex.h"

#include <unicode/regex.h>
#include <unicode/unistr.h>

#include <QHash>
#include <QMutex>

namespace {

// A user's dictionary plus the built-in tables stay far below this; the bound only keeps a process
// that sees endless distinct patterns from growing without limit.
constexpr qsizetype kCacheLimit = 20000;

struct Cache {
    QMutex mutex;
    QHash<QString, std::shared_ptr<const Regex>> entries;
};

Cache& cache() {
    static Cache instance;
    return instance;
}

// Read-only ICU view of the QString's UTF-16 storage; the QString must outlive it.
icu::UnicodeString view(const QString& text) {
    return icu::UnicodeString(false, reinterpret_cast<const char16_t*>(text.utf16()),
                              static_cast<int32_t>(text.size()));
}

Regex::Match matchFrom(icu::RegexMatcher& matcher, UErrorCode& status) {
    Regex::Match match;
    const int32_t start = matcher.start(status);
    const int32_t end = matcher.end(status);
    match.start = start;
    match.length = end - start;
    const int32_t groupCount = matcher.groupCount();
    match.groups.reserve(groupCount + 1);
    for (int32_t group = 0; group <= groupCount; ++group) {
        const int32_t groupStart = matcher.start(group, status);
        const int32_t groupEnd = matcher.end(group, status);
        if (groupStart < 0)
            match.groups.append({-1, 0});
        else
            match.groups.append({groupStart, groupEnd - groupStart});
    }
    return match;
}

// Expands "$n" and backslash escapes the way the platform's template replacement does.
QString expandTemplate(const QString& subject, const Regex::Match& match, const QString& replacementTemplate) {
    QString out;
    out.reserve(replacementTemplate.size());
    for (qsizetype i = 0; i < replacementTemplate.size(); ++i) {
        const QChar c = replacementTemplate.at(i);
        if (c == u'\\' && i + 1 < replacementTemplate.size()) {
            out.append(replacementTemplate.at(++i));
        } else if (c == u'$' && i + 1 < replacementTemplate.size() && replacementTemplate.at(i + 1).isDigit()) {
            // Greedy over digits while the number still names an existing group.
            int group = replacementTemplate.at(++i).digitValue();
            while (i + 1 < replacementTemplate.size() && replacementTemplate.at(i + 1).isDigit()) {
                const int longer = group * 10 + replacementTemplate.at(i + 1).digitValue();
                if (longer >= match.groups.size())
                    break;
                group = longer;
                ++i;
            }
            out.append(match.captured(subject, group));
        } else {
            out.append(c);
        }
    }
    return out;
}

}  // namespace

QString Regex::Match::captured(const QString& subject, int n) const {
    if (n < 0 || n >= groups.size() || groups.at(n).first < 0)
        return {};
    return subject.mid(groups.at(n).first, groups.at(n).second);
}

Regex::Regex(QString pattern, std::unique_ptr<icu::RegexPattern> compiled)
    : m_pattern(std::move(pattern)), m_compiled(std::move(compiled)) {}

Regex::~Regex() = default;

std::shared_ptr<const Regex> Regex::compile(const QString& pattern) {
    UErrorCode status = U_ZERO_ERROR;
    UParseError parseError;
    std::unique_ptr<icu::RegexPattern> compiled(icu::RegexPattern::compile(view(pattern), 0, parseError, status));
    if (U_FAILURE(status) || !compiled)
        return nullptr;
    return std::shared_ptr<const Regex>(new Regex(pattern, std::move(compiled)));
}

std::shared_ptr<const Regex> Regex::cached(const QString& pattern) {
    Cache& shared = cache();
    {
        QMutexLocker lock(&shared.mutex);
        const auto found = shared.entries.constFind(pattern);
        if (found != shared.entries.constEnd())
            return found.value();
    }
    auto compiled = compile(pattern);
    QMutexLocker lock(&shared.mutex);
    if (shared.entries.size() >= kCacheLimit)
        shared.entries.clear();
    shared.entries.insert(pattern, compiled);
    return compiled;
}

void Regex::clearCache() {
    Cache& shared = cache();
    QMutexLocker lock(&shared.mutex);
    shared.entries.clear();
}

QString Regex::escapedPattern(const QString& text) {
    // Only ASCII punctuation has a meaning in a pattern; everything else, letters of any script,
    // emoji and control characters, matches itself. \Q…\E is avoided because it cannot hold "\E".
    QString out;
    out.reserve(text.size() * 2);
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        const bool asciiPunctuation =
            u >= 0x21 && u <= 0x7E &&
            !((u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') || u == u'_');
        if (asciiPunctuation)
            out.append(u'\\');
        out.append(c);
    }
    return out;
}

bool Regex::contains(const QString& subject) const {
    return firstMatch(subject).has_value();
}

std::optional<Regex::Match> Regex::firstMatch(const QString& subject, qsizetype from) const {
    if (from < 0 || from > subject.size())
        return std::nullopt;
    const icu::UnicodeString input = view(subject);
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::RegexMatcher> matcher(m_compiled->matcher(input, status));
    if (U_FAILURE(status))
        return std::nullopt;
    if (!matcher->find(static_cast<int64_t>(from), status) || U_FAILURE(status))
        return std::nullopt;
    Match match = matchFrom(*matcher, status);
    if (U_FAILURE(status))
        return std::nullopt;
    return match;
}

QList<Regex::Match> Regex::allMatches(const QString& subject) const {
    QList<Match> matches;
    const icu::UnicodeString input = view(subject);
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::RegexMatcher> matcher(m_compiled->matcher(input, status));
    if (U_FAILURE(status))
        return matches;
    // ICU advances past empty matches itself, so this loop always ends.
    while (matcher->find(status) && U_SUCCESS(status)) {
        Match match = matchFrom(*matcher, status);
        if (U_FAILURE(status))
            break;
        matches.append(std::move(match));
    }
    return matches;
}

QList<Regex::Match> Regex::allMatchesAnchored(const QString& subject, const std::vector<qsizetype>& anchors,
                                              const std::function<bool(QChar)>& isLeadIn) const {
    QList<Match> matches;
    if (anchors.empty())
        return matches;
    const icu::UnicodeString input = view(subject);
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::RegexMatcher> matcher(m_compiled->matcher(input, status));
    if (U_FAILURE(status))
        return matches;
    // No match starts before `tried`: from the end of the last match on (where find() would go on), every
    // position up to there has been tried or cannot start one.
    qsizetype tried = 0;
    for (const qsizetype anchor : anchors) {
        if (anchor < tried || anchor > subject.size())
            continue;
        // A match that leads to this anchor, or to a later one across it, starts in the run of lead-in
        // characters before it; anchors come in order, so positions are tried in the order find() tries them.
        qsizetype first = anchor;
        while (first > tried && isLeadIn(subject.at(first - 1)))
            --first;
        bool found = false;
        for (qsizetype start = first; start <= anchor && !found; ++start) {
            if (!matcher->lookingAt(static_cast<int64_t>(start), status) || U_FAILURE(status)) {
                status = U_ZERO_ERROR;
                continue;
            }
            Match match = matchFrom(*matcher, status);
            if (U_FAILURE(status) || match.length == 0)
                return allMatches(subject);  // outside what this search is for: the plain way
            tried = match.end();
            matches.append(std::move(match));
            found = true;
        }
        if (!found)
            tried = anchor + 1;
    }
    return matches;
}

QString Regex::replaced(const QString& subject, const QList<Match>& matches,
                        const std::function<QString(const Match&)>& make) {
    if (matches.isEmpty())
        return subject;
    QString out;
    out.reserve(subject.size());
    qsizetype cursor = 0;
    for (const Match& match : matches) {
        out.append(QStringView(subject).mid(cursor, match.start - cursor));
        out.append(make(match));
        cursor = match.end();
    }
    out.append(QStringView(subject).mid(cursor));
    return out;
}

QString Regex::replaceAll(const QString& subject, const std::function<QString(const Match&)>& make) const {
    return replaced(subject, allMatches(subject), make);
}

QString Regex::replaceAllLiteral(const QString& subject, const QString& replacement) const {
    return replaceAll(subject, [&replacement](const Match&) { return replacement; });
}

QString Regex::replaceAllTemplate(const QString& subject, const QString& replacementTemplate) const {
    return replaceAll(subject, [&](const Match& match) { return expandTemplate(subject, match, replacementTemplate); });
}
