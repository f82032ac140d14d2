#include "lxml_saved_text.h"

#include "latomic_file.h"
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

// Gathers where each unit went; copies the recorded ones from the output's source when given them.
class TUnits final : public TXMLTextUnits {
public:
    using TRanges = std::unordered_map<const pugi::xml_node_struct*, TTextRange>;

    explicit TUnits(TRanges& Placed) : fPlaced(Placed) {}

    void CopyFrom(const TRanges& Recorded, TFileOutput& Output) {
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
        return found == fRecorded->end() ? nullptr : &found->second;
    }
    void Copy(const TTextRange& Range) override {
        fOutput->Copy(Range.Offset, Range.Length);
        fCopied = true;
    }
    void Placed(const pugi::xml_node& Element, const TTextRange& Range) override {
        fPlaced.emplace(Element.internal_object(), Range);
    }

private:
    TRanges& fPlaced;
    const TRanges* fRecorded = nullptr;
    TFileOutput* fOutput = nullptr;
    bool fCopied = false;
};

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
    fRanges.erase(unit.internal_object());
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
                fRanges.erase(Node.internal_object());
                return false;
            }
            ++depth;
            return true;
        },
        [&](const pugi::xml_node&) { --depth; });
}

bool TXMLSavedText::Write(const pugi::xml_document& Doc, const std::string& FileName, std::string& Cause) {
    bool copyFailed = false;
    if (WriteOnce(Doc, FileName, Cause, copyFailed)) {
        return true;
    }
    if (!copyFailed) {
        return false;
    }
    // A copy failed or came short: the tree is intact, its whole text is written instead.
    fRanges.clear();
    fFile.reset();
    return WriteOnce(Doc, FileName, Cause, copyFailed);
}

bool TXMLSavedText::WriteOnce(const pugi::xml_document& Doc, const std::string& FileName, std::string& Cause,
                              bool& CopyFailed) {
    TRanges placed;
    placed.reserve(fRanges.size());
    TUnits units(placed);
    const auto produce = [&](TFileOutput& Output, const std::optional<TFileIdentity>& Replaced) {
        // Only from the very file the entries were taken in.
        if (fFile && Replaced == fFile) {
            units.CopyFrom(fRanges, Output);
        }
        WriteXMLDocument(
            Doc, [&Output](std::string_view Piece) { Output.Write(Piece); }, &units);
        CopyFailed = units.Copied() && Output.Flush() != 0;
    };
    std::optional<TFileIdentity> written;
    if (!WriteFileAtomically(FileName, produce, Cause, &written)) {
        return false;
    }
    fRanges = std::move(placed);
    fFile = written;
    return true;
}

bool TXMLSavedText::FileHolds(const pugi::xml_document& Doc, const std::string& FileName) {
    TRanges placed;
    TUnits units(placed);
    TFileIdentity identity;
    if (!::FileHolds(
            FileName, [&](const TTextSink& Sink) { WriteXMLDocument(Doc, Sink, &units); }, &identity)) {
        return false;
    }
    fRanges = std::move(placed);
    fFile = identity;
    return true;
}
