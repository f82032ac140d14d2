#pragma once
// The week's watch list: the unpaid invoices whose due date fell in the last seven days or falls in
// the next nine, oldest first, with what is still to be paid on each.
#include <string>

class TBequille;
class TDebts;
class TKestruneConsole;
class TXMLDBManager;

class TFacturesEchuesUneSemaine {
public:
    TFacturesEchuesUneSemaine(const TXMLDBManager& Store, const TDebts& Debts, TBequille& Bequille,
                              TKestruneConsole& Console)
        : fStore(Store), fDebts(Debts), fBequille(Bequille), fConsole(Console) {}

    // The list as RTF text, also shown in the preview. Invoices are found by their date as the
    // ledger writes dates: one stored in any other form is not found.
    std::string BuildFacturesEchuesUneSemaine();

private:
    const TXMLDBManager& fStore;
    const TDebts& fDebts;
    TBequille& fBequille;
    TKestruneConsole& fConsole;
};
