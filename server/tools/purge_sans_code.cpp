#include "purge_sans_code.h"

#include <cstdio>

#include "kestrune_console.h"
#include "ledger/ledger_paths.h"
#include "lxmldbmanager_unit.h"

namespace {

const std::string HeadingSeparator(23, '-');

std::string ClientCode(int Number) {
    char code[8];
    std::snprintf(code, sizeof code, "%04d", Number);
    return code;
}

} // namespace

TPurgeSansCode::TPurgeSansCode(TXMLDBManager& Store, TToolOutput Output)
    : fStore(Store), fOutput(std::move(Output)) {}

bool TPurgeSansCode::Run() {
    Heading("Suppression des factures sans code");
    fOutput.Console.SetProgressMax(CONST_VERIF_FACT_TO - CONST_VERIF_FACT_FROM);
    for (int n = CONST_VERIF_FACT_FROM; n <= CONST_VERIF_FACT_TO; ++n) {
        Step(n - CONST_VERIF_FACT_FROM);
        const std::string F = "FA" + std::to_string(n);
        DeleteWithoutCode(AnyClientFacturePath(F), F);
    }
    Heading("Suppression des clients sans code");
    fOutput.Console.SetProgressMax(ClientCodeCount);
    for (int i = 0; i < ClientCodeCount; ++i) {
        Step(i);
        const std::string C = ClientCode(i);
        DeleteWithoutCode(ClientPath(C), C);
    }
    return fStore.Save();
}

void TPurgeSansCode::Heading(const std::string& Title) {
    fOutput.WriteLine(HeadingSeparator);
    fOutput.WriteLine(Title);
    fOutput.WriteLine(HeadingSeparator);
}

void TPurgeSansCode::Step(int Position) {
    fOutput.Console.SetProgress(Position);
    fOutput.ProcessEvents();
}

void TPurgeSansCode::DeleteWithoutCode(const std::string& Path, const std::string& Code) {
    // No record, several records or a record whose code child is missing or differs: all deleted,
    // and deleting what is not there changes nothing.
    if (fStore.Get(Path + ".code", -1) != Code) {
        fStore.Delete(Path);
    }
}
