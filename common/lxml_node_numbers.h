#pragma once
// The document-order numbers of the store's elements, keyed by the element's address: one array
// probed linearly, so that the hundreds of thousands of elements of a large ledger are numbered
// without an allocation each (a node-based map spent most of the start-up allocating).
#include <cstdint>
#include <optional>
#include <vector>

class TXMLNodeNumbers {
public:
    void Set(const void* Node, uint64_t Number);
    std::optional<uint64_t> Find(const void* Node) const;
    void Erase(const void* Node);

private:
    struct TSlot {
        const void* Node = nullptr;
        uint64_t Number = 0;
    };

    size_t Home(const void* Node) const;
    size_t Next(size_t Slot) const { return (Slot + 1) & (fSlots.size() - 1); }
    // The slot holding Node, or the empty slot where it would go.
    size_t SlotOf(const void* Node) const;
    void Grow();

    std::vector<TSlot> fSlots = std::vector<TSlot>(16);
    size_t fCount = 0;
};
