#include "lxml_node_numbers.h"

#include <bit>

size_t TXMLNodeNumbers::Home(const void* Node) const {
    // Fibonacci hashing: the high bits of the product mix every bit of the address.
    const uint64_t mixed = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(Node)) * 0x9E3779B97F4A7C15ULL;
    return static_cast<size_t>(mixed >> (64 - std::countr_zero(fSlots.size())));
}

size_t TXMLNodeNumbers::SlotOf(const void* Node) const {
    size_t slot = Home(Node);
    while (fSlots[slot].Node != nullptr && fSlots[slot].Node != Node) {
        slot = Next(slot);
    }
    return slot;
}

void TXMLNodeNumbers::Set(const void* Node, uint64_t Number) {
    // At most half full, so that a probe stays short.
    if (2 * (fCount + 1) > fSlots.size()) {
        Grow();
    }
    TSlot& slot = fSlots[SlotOf(Node)];
    if (slot.Node == nullptr) {
        slot.Node = Node;
        ++fCount;
    }
    slot.Number = Number;
}

std::optional<uint64_t> TXMLNodeNumbers::Find(const void* Node) const {
    const TSlot& slot = fSlots[SlotOf(Node)];
    return slot.Node == nullptr ? std::nullopt : std::optional(slot.Number);
}

void TXMLNodeNumbers::Erase(const void* Node) {
    size_t hole = SlotOf(Node);
    if (fSlots[hole].Node == nullptr) {
        return;
    }
    --fCount;
    // Move back every later entry of the run that the hole would cut off from its home slot.
    for (size_t slot = Next(hole); fSlots[slot].Node != nullptr; slot = Next(slot)) {
        const size_t home = Home(fSlots[slot].Node);
        const bool homeInGap = hole <= slot ? (home > hole && home <= slot) : (home > hole || home <= slot);
        if (!homeInGap) {
            fSlots[hole] = fSlots[slot];
            hole = slot;
        }
    }
    fSlots[hole] = TSlot();
}

void TXMLNodeNumbers::Grow() {
    std::vector<TSlot> old(fSlots.size() * 2);
    old.swap(fSlots);
    for (const TSlot& slot : old) {
        if (slot.Node != nullptr) {
            fSlots[SlotOf(slot.Node)] = slot;
        }
    }
}
