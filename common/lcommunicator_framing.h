#pragma once
// The datagram framing shared by both communicators. A message goes as one datagram
// "<id>;<message>" when it holds at most ChunkSize bytes, otherwise as chunks
// "partiel;<k>;<n>;<id>;<part k>" with n = length div ChunkSize + 1 (so a length that is an exact
// multiple of ChunkSize ends with an empty part). Texts are bytes: a chunk may split a UTF-8
// character, concatenation restores it.
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

constexpr size_t ChunkSize = 20000;
// The most chunks a receiver accepts for one message: a message of 64 MiB. A larger count is
// refused, so no datagram can make a receiver expect more than it will hold.
constexpr int64_t MaxChunkCount = 3356;
inline constexpr const char* ChunkWord = "partiel";
// The liveness probe a server answers at once.
inline constexpr const char* ProbeRequest = "test";
inline constexpr const char* ProbeReply = "ok";
// The request a server sends its clients server for the whole client base, and the id of the answer.
inline constexpr const char* ClientBaseRequestId = "GRILLECLIENTSPOURKESTRUNE";

// The datagrams of a message, in sending order.
std::vector<std::string> CutMessage(const std::string& aMsg, const std::string& anId);

// Text before the first ';' (the whole text when there is none).
std::string FirstField(const std::string& Text);
bool IsChunk(const std::string& Datagram);

// The fields of a chunk as they came. The contribution of chunk "1" is "<id>;<part 1>" (all after
// the third ';'), of any other chunk its part alone (all after the fourth ';'); empty when the
// datagram has fewer separators.
struct TChunk {
    std::string Number;
    std::string Count;
    std::string Contribution;
};
TChunk ReadChunk(const std::string& Datagram);

// A message taken from a datagram (or a reassembled text): the id before the first ';', the body
// after it. Nothing when the text has no ';'.
struct TMessage {
    std::string Id;
    std::string Body;
};
std::optional<TMessage> ReadMessage(const std::string& Text);

// The slots of one chunked message. A slot takes memory only when its chunk arrives; a received
// slot may hold the empty text and is never taken for a waiting one.
class TReassembly {
public:
    explicit TReassembly(int64_t Count) : fCount(Count) {}

    int64_t Count() const { return fCount; }
    // Stores Contribution in slot Number; false, storing nothing, when Number is not a whole
    // number from 1 to Count.
    bool Store(const std::string& Number, std::string Contribution);
    bool Complete() const { return static_cast<int64_t>(fReceived.size()) == fCount; }
    // The slots in order: "<id>;<message>", the form of a single datagram.
    std::string Concatenate() const;

private:
    int64_t fCount;
    std::map<int64_t, std::string> fReceived;
};

// The slots for a chunk arriving while no reassembly is in progress; nothing when the chunk's
// count is not a whole number from 1 to MaxChunkCount.
std::optional<TReassembly> OpenReassembly(const TChunk& Chunk);

// The bytes of the message a chunk carries: its contribution less the id and its ';' for chunk
// "1" (the whole contribution when it holds no ';', as the id then runs on). A sender that frames
// as CutMessage does never puts more than ChunkSize there, so a longer part is refused: without
// this bound a few senders could hold every byte a datagram can carry in each slot.
size_t PartSize(const TChunk& Chunk);

// The size of the longest datagram, for the check that each one fits the network's limit.
size_t LargestDatagram(const std::vector<std::string>& Datagrams);
