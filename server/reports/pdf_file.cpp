#include "pdf_file.h"

#include "latomic_file.h"
#include "ltrace_unit.h"

bool WritePdfFile(const TRichDocument& Document, const TPdfRenderer& Render, const std::string& FileName) {
    // Whole or not at all: a reader never gets a statement cut short, and a failed run leaves the
    // statement written before in place.
    std::string cause;
    if (!WriteFileAtomically(FileName, Render(Document), cause)) {
        M.Error("PDF : ecriture impossible :", cause);
        return false;
    }
    return true;
}
