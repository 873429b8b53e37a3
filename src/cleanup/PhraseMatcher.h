#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

#include <array>
#include <cstdint>
#include <vector>

// Which of many fixed phrases occur in a text, found in one pass over the text however many phrases there
// are (an Aho–Corasick automaton over UTF-16 code units). Matching is exact, code unit by code unit, as
// QString::contains() compares: callers fold both sides first when case must not matter.
//
// Built once for a set of phrases and then only read; safe to share between threads.
class PhraseMatcher {
public:
    PhraseMatcher() = default;
    explicit PhraseMatcher(const QStringList& phrases);

    qsizetype phraseCount() const { return m_phraseCount; }

    // The indexes (into the phrases given at construction) of every phrase that occurs in `text`, in
    // ascending order, each once. An empty phrase occurs in no text.
    std::vector<qsizetype> phrasesIn(QStringView text) const;

private:
    struct Edge {
        char16_t unit;
        std::int32_t target;
    };
    struct Node {
        // This node's edges: m_edges[firstEdge, firstEdge + edgeCount), sorted by unit.
        std::int32_t firstEdge = 0;
        std::int32_t edgeCount = 0;
        // The longest proper suffix of this node's path that is also a path from the root.
        std::int32_t failure = 0;
        // The nearest node along the failure chain (this one included) where a phrase ends; -1 for none.
        std::int32_t output = -1;
        // Phrases ending exactly here: m_phraseIds[firstPhrase, firstPhrase + phraseCount).
        std::int32_t firstPhrase = 0;
        std::int32_t phraseCount = 0;
    };

    std::int32_t step(std::int32_t node, char16_t unit) const;

    // The root's edges for ASCII units, the ones most texts step through most: -1 where there is none.
    std::array<std::int32_t, 128> m_rootAscii{};
    std::vector<Node> m_nodes;
    std::vector<Edge> m_edges;
    std::vector<qsizetype> m_phraseIds;
    qsizetype m_phraseCount = 0;
};
