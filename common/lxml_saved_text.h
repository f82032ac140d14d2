#pragma once
// Where the file the store last wrote holds the text of each element two levels below the root (each
// client of a ledger), so that a save copies the ones that did not change from that file instead of
// writing them again: writing a large ledger's text is most of the time of a request that changes it,
// and such a request changes one client.
//
// An entry means "this element's text is unchanged since the file was written": the store reports
// every change, and a change anywhere in an element's subtree erases its entry. The entries are taken
// afresh at every write, from where each element went, so none outlives the file it describes. Each
// carries the checksum of the bytes written there, and so does the whole file.
//
// Copies are made only from the very file written (same device, inode, size and modification time),
// and no copied byte is trusted on that alone: a file rewritten in place can keep all four. Before the
// new file replaces the old, every copied range is read back from it and checked against the checksum
// taken when it was first written; on any difference, or a copy that fails or comes short, the whole
// text is written instead, as it is without entries. The old text itself is never held in memory.
#include <optional>
#include <pugixml.hpp>
#include <string>
#include <unordered_map>

#include "lfile_identity.h"
#include "lxml_text.h"

class TXMLSavedText {
public:
    // What is known of the text of a unit in the file written, and of that file.
    struct TSavedUnit {
        TTextRange Range;
        uint64_t Checksum = 0;
    };
    struct TSavedFile {
        TFileIdentity Identity;
        uint64_t Checksum = 0;
    };
    using TUnits = std::unordered_map<const pugi::xml_node_struct*, TSavedUnit>;

    // An element whose text or children changed, or just created: the text of the unit holding it
    // no longer matches the file.
    void Changed(const pugi::xml_node& Element);
    // An element about to leave the tree: its memory will serve other nodes, so no entry may remain
    // for it or for a unit under it.
    void Removing(const pugi::xml_node& Element);

    // Writes Doc's text over FileName atomically, as WriteFileAtomically does. ChangedOutside tells
    // whether the file had been changed since it was written, so that its copies could not serve.
    bool Write(const pugi::xml_document& Doc, const std::string& FileName, std::string& Cause,
               bool& ChangedOutside);
    // Whether FileName holds exactly Doc's text (see FileHolds); it then describes that file.
    bool FileHolds(const pugi::xml_document& Doc, const std::string& FileName);
    // Whether FileName is still the file last written or found holding the text: the same file, with
    // the same checksum of its whole text.
    bool IsFileAsWritten(const std::string& FileName) const;
    // The file is no longer the one written: nothing is copied from it.
    void Forget();
    // The checksum of the whole file written (or found holding the text); none when no file is known.
    std::optional<uint64_t> FileChecksum() const {
        return fFile ? std::optional<uint64_t>(fFile->Checksum) : std::nullopt;
    }

private:
    // What kept a write from copying the recorded units: nothing, a failure, or bytes that are no
    // longer the ones written (changed or cut short from outside).
    enum class TCopyTrouble { None, Failed, Foreign };
    bool WriteOnce(const pugi::xml_document& Doc, const std::string& FileName, std::string& Cause,
                   TCopyTrouble& Trouble);

    TUnits fUnits;
    // The file the entries describe.
    std::optional<TSavedFile> fFile;
};
