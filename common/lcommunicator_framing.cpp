/*
 * Cuts messages into datagrams for sending and, for receiving, parses chunks, measures their parts
 * and puts them together again. A chunk passes through ReadChunk, PartSize and TReassembly; once
 * every slot is filled, Concatenate yields a text that ReadMessage splits just like a single
 * datagram. Only TReassembly keeps anything between calls.
 */
#include "lcommunicator_framing.h"

#include <algorithm>

#include "lstring_manager_unit.h"

namespace {

// Everything after the Nth ';' (1-based), or the empty text when there are fewer.
std::string AfterSeparator(const std::string& Text, int Nth) {
    size_t from = 0;
    for (int i = 0; i < Nth; ++i) {
        const size_t found = Text.find(';', from);
        if (found == std::string::npos) {
            return {};
        }
        from = found + 1;
    }
    return Text.substr(from);
}

} // namespace

std::vector<std::string> CutMessage(const std::string& aMsg, const std::string& anId) {
    if (aMsg.size() <= ChunkSize) {
        return {anId + ";" + aMsg};
    }
    // 45000 bytes give 3 parts of 20000, 20000 and 5000. 40000 bytes also give 3, the last taken
    // at offset 40000, where substr still accepts the position and returns the empty text.
    const size_t count = aMsg.size() / ChunkSize + 1;
    const std::string total = std::to_string(count);
    std::vector<std::string> datagrams;
    datagrams.reserve(count);
    for (size_t k = 1; k <= count; ++k) {
        datagrams.push_back(std::string(ChunkWord) + ";" + std::to_string(k) + ";" + total + ";" + anId +
                            ";" + aMsg.substr((k - 1) * ChunkSize, ChunkSize));
    }
    return datagrams;
}

std::string FirstField(const std::string& Text) {
    return Text.substr(0, Text.find(';'));
}

bool IsChunk(const std::string& Datagram) {
    return FirstField(Datagram) == ChunkWord;
}

TChunk ReadChunk(const std::string& Datagram) {
    const size_t numberStart = Datagram.find(';');
    const size_t countStart = Datagram.find(';', numberStart + 1);
    TChunk chunk;
    if (numberStart == std::string::npos) {
        return chunk;
    }
    // With no second ';' the length is huge and substr stops at the end: "partiel;5" gives Number
    // "5" and an empty Count.
    chunk.Number = Datagram.substr(numberStart + 1, countStart - numberStart - 1);
    if (countStart != std::string::npos) {
        chunk.Count = FirstField(Datagram.substr(countStart + 1));
    }
    // Chunk "1" keeps the id so that joining the slots restores it: "partiel;1;2;AB;xy" gives
    // "AB;xy", "partiel;2;2;AB;zw" gives "zw", together "AB;xyzw".
    chunk.Contribution = AfterSeparator(Datagram, chunk.Number == "1" ? 3 : 4);
    return chunk;
}

std::optional<TMessage> ReadMessage(const std::string& Text) {
    const size_t separator = Text.find(';');
    if (separator == std::string::npos) {
        return std::nullopt;
    }
    return TMessage{Text.substr(0, separator), Text.substr(separator + 1)};
}

bool TReassembly::Store(const std::string& Number, std::string Contribution) {
    const std::optional<int64_t> slot = WholeNumber(Number);
    if (!slot || *slot < 1 || *slot > fCount) {
        return false;
    }
    // A repeated chunk overwrites its slot without growing the map, so duplicates do not count
    // towards Complete.
    fReceived[*slot] = std::move(Contribution);
    return true;
}

std::string TReassembly::Concatenate() const {
    std::string whole;
    // The map iterates by ascending slot number, whatever order the chunks were stored in.
    for (const auto& [slot, contribution] : fReceived) {
        whole += contribution;
    }
    return whole;
}

std::optional<TReassembly> OpenReassembly(const TChunk& Chunk) {
    const std::optional<int64_t> count = WholeNumber(Chunk.Count);
    if (!count || *count < 1 || *count > MaxChunkCount) {
        return std::nullopt;
    }
    return TReassembly(*count);
}

size_t PartSize(const TChunk& Chunk) {
    if (Chunk.Number != "1") {
        return Chunk.Contribution.size();
    }
    const size_t separator = Chunk.Contribution.find(';');
    // For "AB;xy" this is 5 - 2 - 1 = 2 bytes.
    return separator == std::string::npos ? Chunk.Contribution.size()
                                          : Chunk.Contribution.size() - separator - 1;
}

size_t LargestDatagram(const std::vector<std::string>& Datagrams) {
    size_t largest = 0;
    for (const std::string& datagram : Datagrams) {
        largest = std::max(largest, datagram.size());
    }
    return largest;
}
