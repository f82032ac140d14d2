#include "lxml_saved_text.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>
#include <utility>
#include <vector>

#include "latomic_file.h"
#include "lfile_checksum.h"
#include "lfile_output.h"
#include "lxml_tree_walk.h"

namespace {

// The clients of a ledger: a change re-writes one client, and a save looks up one entry per client.
constexpr size_t UnitDepth = 2;

// The depth of an element of the tree, the root element's being 0.
size_t DepthOf(pugi::xml_node Element) {
    size_t depth = 0;
    while (Element.parent().type() == pugi::node_element) {
        Element = Element.parent();
        ++depth;
    }
    return depth;
}

// A unit as a write placed it, in file order; a copied one with the checksum its bytes must have.
struct TPlacedUnit {
    const pugi::xml_node_struct* Element = nullptr;
    TTextRange Range;
    bool Copied = false;
    uint64_t Checksum = 0;
};

using TUnits = TXMLSavedText::TUnits;

// Gathers where each unit went; copies the recorded ones from the output's source when given them.
class TUnitsWriter final : public TXMLTextUnits {
public:
    explicit TUnitsWriter(std::vector<TPlacedUnit>& Placed) : fPlaced(Placed) {}

    void CopyFrom(const TUnits& Recorded, TFileOutput& Output) {
        fRecorded = &Recorded;
        fOutput = &Output;
    }
    bool Copied() const { return fCopied; }

    size_t Depth() const override { return UnitDepth; }
    const TTextRange* Recorded(const pugi::xml_node& Element) const override {
        if (!fRecorded) {
            return nullptr;
        }
        const auto found = fRecorded->find(Element.internal_object());
        return found == fRecorded->end() ? nullptr : &found->second.Range;
    }
    void Copy(const TTextRange& Range) override {
        fOutput->Copy(Range.Offset, Range.Length);
        fCopied = true;
        fCopyingNext = true;
    }
    void Placed(const pugi::xml_node& Element, const TTextRange& Range) override {
        TPlacedUnit unit{.Element = Element.internal_object(), .Range = Range};
        if (std::exchange(fCopyingNext, false)) {
            unit.Copied = true;
            unit.Checksum = fRecorded->at(unit.Element).Checksum;
        }
        fPlaced.push_back(unit);
    }

private:
    std::vector<TPlacedUnit>& fPlaced;
    const TUnits* fRecorded = nullptr;
    TFileOutput* fOutput = nullptr;
    bool fCopied = false;
    bool fCopyingNext = false;
};

// Takes the checksums of the file open as Fd and of each unit in it, reading it once from start to
// end; false when it cannot be read or a copied unit does not hold the bytes first written there.
bool TakeChecksums(int Fd, std::vector<TPlacedUnit>& Units, uint64_t& FileChecksum) {
    TChecksum file;
    TChecksum unit;
    auto current = Units.begin();
    uint64_t offset = 0;
    bool same = true;
    const bool read = ReadFileBlocks(Fd, [&](std::string_view Block) {
        file.Add(Block);
        // The units lie in file order, one after the other; what lies between them is in no unit.
        for (uint64_t at = offset; current != Units.end() && at < offset + Block.size();) {
            const uint64_t end = current->Range.Offset + current->Range.Length;
            if (at < current->Range.Offset) {
                at = current->Range.Offset;
                continue;
            }
            const uint64_t until = std::min(end, offset + Block.size());
            unit.Add(Block.substr(at - offset, until - at));
            at = until;
            if (at == end) {
                same = same && (!current->Copied || unit.Value() == current->Checksum);
                current->Checksum = unit.Value();
                unit.Reset();
                ++current;
            }
        }
        offset += Block.size();
    });
    FileChecksum = file.Value();
    // A file cut short leaves units unread.
    return read && same && current == Units.end();
}

TUnits EntriesOf(const std::vector<TPlacedUnit>& Placed) {
    TUnits entries;
    entries.reserve(Placed.size());
    for (const TPlacedUnit& unit : Placed) {
        entries.emplace(unit.Element, TXMLSavedText::TSavedUnit{unit.Range, unit.Checksum});
    }
    return entries;
}

} // namespace

void TXMLSavedText::Changed(const pugi::xml_node& Element) {
    const size_t depth = DepthOf(Element);
    if (depth < UnitDepth) {
        return; // above the units: written every time
    }
    pugi::xml_node unit = Element;
    for (size_t level = depth; level > UnitDepth; --level) {
        unit = unit.parent();
    }
    fUnits.erase(unit.internal_object());
}

void TXMLSavedText::Removing(const pugi::xml_node& Element) {
    size_t depth = DepthOf(Element);
    if (depth >= UnitDepth) {
        Changed(Element);
        return;
    }
    WalkSubtree(
        Element,
        [&](const pugi::xml_node& Node) {
            if (depth == UnitDepth) {
                fUnits.erase(Node.internal_object());
                return false;
            }
            ++depth;
            return true;
        },
        [&](const pugi::xml_node&) { --depth; });
}

bool TXMLSavedText::Write(const pugi::xml_document& Doc, const std::string& FileName, std::string& Cause,
                          bool& ChangedOutside) {
    TCopyTrouble trouble = TCopyTrouble::None;
    const bool written = WriteOnce(Doc, FileName, Cause, trouble);
    ChangedOutside = trouble == TCopyTrouble::Foreign;
    if (written || trouble == TCopyTrouble::None) {
        return written;
    }
    if (trouble == TCopyTrouble::Foreign) {
        // Nothing copied can be trusted: the tree is intact, its whole text is written.
        Forget();
        return WriteOnce(Doc, FileName, Cause, trouble);
    }
    // The disk refused a copy: the file is untouched, and still the one written, should the whole
    // text fail too.
    TUnits units = std::exchange(fUnits, {});
    std::optional<TSavedFile> file = std::exchange(fFile, std::nullopt);
    if (WriteOnce(Doc, FileName, Cause, trouble)) {
        return true;
    }
    fUnits = std::move(units);
    fFile = std::move(file);
    return false;
}

bool TXMLSavedText::WriteOnce(const pugi::xml_document& Doc, const std::string& FileName, std::string& Cause,
                              TCopyTrouble& Trouble) {
    std::vector<TPlacedUnit> placed;
    placed.reserve(fUnits.size());
    TUnitsWriter units(placed);
    const auto produce = [&](TFileOutput& Output, const std::optional<TFileIdentity>& Replaced) {
        // Only from the very file the entries were taken in.
        if (fFile && Replaced == fFile->Identity) {
            units.CopyFrom(fUnits, Output);
        }
        WriteXMLDocument(
            Doc, [&Output](std::string_view Piece) { Output.Write(Piece); }, &units);
        const int error = Output.Flush();
        if (units.Copied() && error != 0) {
            // A source cut short since it was written tells itself so.
            Trouble = error == ENODATA ? TCopyTrouble::Foreign : TCopyTrouble::Failed;
        }
    };
    uint64_t fileChecksum = 0;
    const auto check = [&](int Fd, std::string& CheckCause) {
        if (TakeChecksums(Fd, placed, fileChecksum)) {
            return true;
        }
        Trouble = units.Copied() ? TCopyTrouble::Foreign : TCopyTrouble::Failed;
        CheckCause = "relecture de " + FileName + ".tmp : " +
                     (units.Copied() ? "le texte copie du fichier precedent a change" : "impossible");
        return false;
    };
    std::optional<TFileIdentity> written;
    if (!WriteFileAtomically(FileName, produce, Cause, &written, check)) {
        return false;
    }
    fUnits = EntriesOf(placed);
    fFile.reset();
    if (written) {
        fFile = TSavedFile{*written, fileChecksum};
    }
    return true;
}

bool TXMLSavedText::FileHolds(const pugi::xml_document& Doc, const std::string& FileName) {
    std::vector<TPlacedUnit> placed;
    TUnitsWriter units(placed);
    TFileIdentity identity;
    if (!::FileHolds(
            FileName, [&](const TTextSink& Sink) { WriteXMLDocument(Doc, Sink, &units); }, &identity)) {
        return false;
    }
    const int fd = ::open(FileName.c_str(), O_RDONLY | O_CLOEXEC);
    uint64_t fileChecksum = 0;
    const bool same = IdentityOf(fd) == identity && TakeChecksums(fd, placed, fileChecksum);
    if (fd >= 0) {
        ::close(fd);
    }
    if (!same) {
        return false;
    }
    fUnits = EntriesOf(placed);
    fFile = TSavedFile{identity, fileChecksum};
    return true;
}

bool TXMLSavedText::IsFileAsWritten(const std::string& FileName) const {
    if (!fFile) {
        return false;
    }
    const int fd = ::open(FileName.c_str(), O_RDONLY | O_CLOEXEC);
    bool same = IdentityOf(fd) == fFile->Identity;
    if (same) {
        TChecksum checksum;
        same = ReadFileBlocks(fd, [&checksum](std::string_view Block) { checksum.Add(Block); }) &&
               checksum.Value() == fFile->Checksum;
    }
    if (fd >= 0) {
        ::close(fd);
    }
    return same;
}

void TXMLSavedText::Forget() {
    fUnits.clear();
    fFile.reset();
}
