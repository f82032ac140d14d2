#pragma once
// The purge of records without code: every invoice number FA23000 to FA36000 and every client code
// 0000 to 0999 is looked up, and the invoice or client whose code child does not read back as its
// code (typically a record left without its code element) is deleted; then the ledger is saved. It
// tries numbers rather than walking the document, so records outside those ranges are never
// examined. It lets pending events through after every number, so workstations are served (and see
// the ledger partly purged) while it runs.
#include <string>

#include "tool_output.h"

class TXMLDBManager;

class TPurgeSansCode {
public:
    static constexpr int CONST_VERIF_FACT_FROM = 23000;
    static constexpr int CONST_VERIF_FACT_TO = 36000;
    static constexpr int ClientCodeCount = 1000;

    TPurgeSansCode(TXMLDBManager& Store, TToolOutput Output);

    // False when the ledger could not be saved at the end (the store has reported why).
    bool Run();

private:
    void Heading(const std::string& Title);
    // Moves the progress bar and lets pending events through before the next number.
    void Step(int Position);
    // Deletes Path when its code child does not read Code.
    void DeleteWithoutCode(const std::string& Path, const std::string& Code);

    TXMLDBManager& fStore;
    TToolOutput fOutput;
};
