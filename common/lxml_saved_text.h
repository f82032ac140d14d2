#pragma once
// Where the file the store last wrote holds the text of each element two levels below the root (each
// client of a ledger), so that a save copies the ones that did not change from that file instead of
// writing them again: writing a large ledger's text is most of the time of a request that changes it,
// and such a request changes one client.
//
// An entry means "this element's text is unchanged since the file was written": the store reports
// every change, and a change anywhere in an element's subtree erases its entry. The entries are taken
// afresh at every write, from where each element went, so none outlives the file it describes. They
// are used only while the file is the very one written (same device, inode, size and modification
// time); on any difference, or when a copy fails or comes short, the whole text is written, as it is
// without entries. The old text itself is never held in memory.
#include <optional>
#include <pugixml.hpp>
#include <string>
#include <unordered_map>

#include "lfile_identity.h"
#include "lxml_text.h"

class TXMLSavedText {
public:
    // An element whose text or children changed, or just created: the text of the unit holding it
    // no longer matches the file.
    void Changed(const pugi::xml_node& Element);
    // An element about to leave the tree: its memory will serve other nodes, so no entry may remain
    // for it or for a unit under it.
    void Removing(const pugi::xml_node& Element);

    // Writes Doc's text over FileName atomically, as WriteFileAtomically does.
    bool Write(const pugi::xml_document& Doc, const std::string& FileName, std::string& Cause);
    // Whether FileName holds exactly Doc's text (see FileHolds); it then describes that file.
    bool FileHolds(const pugi::xml_document& Doc, const std::string& FileName);

private:
    using TRanges = std::unordered_map<const pugi::xml_node_struct*, TTextRange>;

    bool WriteOnce(const pugi::xml_document& Doc, const std::string& FileName, std::string& Cause,
                   bool& Copied);

    TRanges fRanges;
    // The file the entries describe.
    std::optional<TFileIdentity> fFile;
};
