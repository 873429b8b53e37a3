#pragma once

// Counts the heap allocations this thread makes while it lives, for work that must allocate nothing (the
// capture callback's, the engine's block handler as the sound server's thread runs it). Counted at malloc
// itself, which operator new and Qt's containers use too.
class CountedAllocations {
public:
    CountedAllocations();
    ~CountedAllocations();
    CountedAllocations(const CountedAllocations&) = delete;
    CountedAllocations& operator=(const CountedAllocations&) = delete;

    int count() const;
};
