#include "cleanup/PhraseMatcher.h"

#include <algorithm>
#include <deque>
#include <unordered_map>

PhraseMatcher::PhraseMatcher(const QStringList& phrases) : m_phraseCount(phrases.size()) {
    // The trie first, with its edges in a map keyed by (node, unit); then the same as flat sorted arrays.
    std::unordered_map<std::uint64_t, std::int32_t> children;
    std::vector<std::vector<qsizetype>> endingHere(1);
    const auto key = [](std::int32_t node, char16_t unit) { return (static_cast<std::uint64_t>(node) << 16) | unit; };
    for (qsizetype id = 0; id < phrases.size(); ++id) {
        std::int32_t node = 0;
        for (const QChar c : phrases.at(id)) {
            const auto [found, added] =
                children.try_emplace(key(node, c.unicode()), static_cast<std::int32_t>(endingHere.size()));
            if (added) {
                endingHere.emplace_back();
            }
            node = found->second;
        }
        if (node != 0) {
            endingHere[static_cast<std::size_t>(node)].push_back(id);
        }
    }

    std::vector<std::vector<Edge>> edgesOf(endingHere.size());
    for (const auto& [packed, target] : children) {
        edgesOf[static_cast<std::size_t>(packed >> 16)].push_back({static_cast<char16_t>(packed & 0xFFFF), target});
    }
    m_nodes.resize(endingHere.size());
    m_edges.reserve(children.size());
    for (std::size_t n = 0; n < m_nodes.size(); ++n) {
        std::vector<Edge>& edges = edgesOf[n];
        std::sort(edges.begin(), edges.end(), [](const Edge& a, const Edge& b) { return a.unit < b.unit; });
        Node& node = m_nodes[n];
        node.firstEdge = static_cast<std::int32_t>(m_edges.size());
        node.edgeCount = static_cast<std::int32_t>(edges.size());
        m_edges.insert(m_edges.end(), edges.begin(), edges.end());
        node.firstPhrase = static_cast<std::int32_t>(m_phraseIds.size());
        node.phraseCount = static_cast<std::int32_t>(endingHere[n].size());
        m_phraseIds.insert(m_phraseIds.end(), endingHere[n].begin(), endingHere[n].end());
    }

    m_rootAscii.fill(-1);
    for (std::int32_t e = 0; e < m_nodes[0].edgeCount; ++e) {
        const Edge edge = m_edges[static_cast<std::size_t>(e)];
        if (edge.unit < m_rootAscii.size()) {
            m_rootAscii[edge.unit] = edge.target;
        }
    }

    // Failure and output links, breadth first so that every shorter path is linked before it is needed.
    std::deque<std::int32_t> queue;
    for (std::int32_t e = 0; e < m_nodes[0].edgeCount; ++e) {
        const std::int32_t child = m_edges[static_cast<std::size_t>(e)].target;
        Node& node = m_nodes[static_cast<std::size_t>(child)];
        node.failure = 0;
        node.output = node.phraseCount > 0 ? child : -1;
        queue.push_back(child);
    }
    while (!queue.empty()) {
        const std::int32_t parent = queue.front();
        queue.pop_front();
        const Node& from = m_nodes[static_cast<std::size_t>(parent)];
        for (std::int32_t e = from.firstEdge; e < from.firstEdge + from.edgeCount; ++e) {
            const Edge edge = m_edges[static_cast<std::size_t>(e)];
            std::int32_t fallback = from.failure;
            std::int32_t target = step(fallback, edge.unit);
            while (target < 0 && fallback != 0) {
                fallback = m_nodes[static_cast<std::size_t>(fallback)].failure;
                target = step(fallback, edge.unit);
            }
            Node& node = m_nodes[static_cast<std::size_t>(edge.target)];
            node.failure = target < 0 ? 0 : target;
            node.output = node.phraseCount > 0 ? edge.target : m_nodes[static_cast<std::size_t>(node.failure)].output;
            queue.push_back(edge.target);
        }
    }
}

std::int32_t PhraseMatcher::step(std::int32_t node, char16_t unit) const {
    if (node == 0 && unit < m_rootAscii.size()) {
        return m_rootAscii[unit];
    }
    const Node& from = m_nodes[static_cast<std::size_t>(node)];
    const auto first = m_edges.begin() + from.firstEdge;
    const auto last = first + from.edgeCount;
    const auto found = std::lower_bound(first, last, unit, [](const Edge& edge, char16_t u) { return edge.unit < u; });
    return found != last && found->unit == unit ? found->target : -1;
}

std::vector<qsizetype> PhraseMatcher::phrasesIn(QStringView text) const {
    std::vector<qsizetype> found;
    if (m_nodes.empty()) {
        return found;
    }
    // A node once reported has had its whole output chain reported with it.
    std::vector<bool> reported(m_nodes.size(), false);
    std::int32_t state = 0;
    for (const QChar c : text) {
        const char16_t unit = c.unicode();
        std::int32_t next = step(state, unit);
        while (next < 0 && state != 0) {
            state = m_nodes[static_cast<std::size_t>(state)].failure;
            next = step(state, unit);
        }
        state = next < 0 ? 0 : next;
        for (std::int32_t out = m_nodes[static_cast<std::size_t>(state)].output;
             out >= 0 && !reported[static_cast<std::size_t>(out)];) {
            reported[static_cast<std::size_t>(out)] = true;
            const Node& node = m_nodes[static_cast<std::size_t>(out)];
            found.insert(found.end(), m_phraseIds.begin() + node.firstPhrase,
                         m_phraseIds.begin() + node.firstPhrase + node.phraseCount);
            out = m_nodes[static_cast<std::size_t>(node.failure)].output;
        }
    }
    std::sort(found.begin(), found.end());
    return found;
}
