/*
 * Reads, replaces or removes a client's note at one ledger path built from the client's code.
 */
#include "client_notes.h"

#include "ledger_paths.h"
#include "lxmldbmanager_unit.h"

std::string TClientNotes::GetNoteClient(const std::string& ClientCode) const {
    return fStore.Get(ClientPath(ClientCode) + ".notes_publiques", -1);
}

std::string TClientNotes::SetNoteClient(const std::string& ClientCode, const std::string& Note) {
    if (Note.empty()) {
        fStore.Delete(ClientPath(ClientCode) + ".notes_publiques");
        return "";
    }
    // Path and note travel in one string, so the note is escaped to keep its characters from being
    // read as path syntax.
    return fStore.Put(ClientPath(ClientCode) + ".notes_publiques=" + EscapedKey(Note));
}
