/*
 * Turns ledger statements into PDF files in three stages: documents are composed, drawn together
 * by the batch renderer, then written one by one. Both public entry points end in WriteFiles,
 * whose count of files written tells its callers whether, and where, the work stopped. A run for
 * many clients settles the places first, then picks the clients, writes their statements in
 * batches, and writes the places' own statements last. Files written before a failure stay in the
 * folder.
 */
#include "releves_pdf.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "client_base.h"
#include "kestrune_console.h"
#include "ledger/debt_snapshot.h"
#include "lstring_manager_unit.h"
#include "ltrace_unit.h"
#include "reports/pdf_file.h"
#include "safe_file_name.h"

namespace {

// The extension is added after the name is made safe, since SafeFileName would turn its dot into
// %2E.
std::string PdfIn(const std::string& Folder, const std::string& Name) {
    return (std::filesystem::path(Folder) / (SafeFileName(Name) + ".pdf")).string();
}

} // namespace

// The composers take the console from fOutput, not from Output, which has been moved from by then;
// this relies on fOutput and fBequille being declared before them.
TRelevesPdf::TRelevesPdf(const TXMLDBManager& Store, const TDebts& Debts, const TClientBase& Clients,
                         TToolOutput Output, TPdfBatchRenderer Render)
    : fStore(Store), fDebts(Debts), fClients(Clients), fOutput(std::move(Output)), fRender(std::move(Render)),
      fReleveClient(Store, Debts, Clients, fBequille, fOutput.Console),
      fRelevePaysVille(Store, Debts, Clients, fBequille, fOutput.Console) {}

bool TRelevesPdf::WriteReleve(const std::string& Code, const std::string& FileName) {
    const std::optional<TRichDocument> releve = fReleveClient.ReleveClientDocument(Code);
    return releve && WriteFiles({*releve}, {FileName}) == 1;
}

size_t TRelevesPdf::WriteFiles(const std::vector<TRichDocument>& Documents,
                               const std::vector<std::string>& FileNames) {
    if (Documents.empty()) {
        return 0;
    }
    // One call draws the whole batch, so a drawing failure leaves none of its files written.
    const std::optional<std::vector<std::string>> pdfs = fRender(Documents);
    if (!pdfs) {
        return 0;
    }
    for (size_t i = 0; i < Documents.size(); ++i) {
        // Drawn already, with the others: written, as every PDF file is, whole or not at all.
        if (!WritePdfFile(
                Documents[i], [&](const TRichDocument&) { return (*pdfs)[i]; }, FileNames[i])) {
            // The index of the failed file is also the number written before it: a failure at
            // index 3 means files 0 to 2 exist.
            return i;
        }
    }
    return Documents.size();
}

bool TRelevesPdf::AskedPlaces(const std::string& Pays, const std::string& Ville,
                              std::vector<std::string>& Places) const {
    // Places stays empty here, which IndebtedClients reads as no filter and WriteReleves as no
    // country statement to write.
    if (Pays.empty()) {
        return true;
    }
    if (!SM.CheckType(Pays, tsCountryName)) {
        M.Error("releves : pays inconnu :", Pays);
        return false;
    }
    const std::vector<std::string> parts = RelevePaysVilleParts(Pays);
    if (Ville.empty()) {
        Places = parts;
        return true;
    }
    // The part must match a whole name, country included; otherwise the error lists the names that
    // would have been accepted.
    const auto part = std::find(parts.begin(), parts.end(), Pays + "-" + Ville);
    if (part == parts.end()) {
        std::string known;
        for (const std::string& name : parts) {
            known += (known.empty() ? "" : ", ") + name;
        }
        M.Error("releves : pas de releve", Pays + "-" + Ville, "(releves de", Pays, ":", known + ")");
        return false;
    }
    Places = {*part};
    return true;
}

std::vector<std::string> TRelevesPdf::IndebtedClients(const std::vector<std::string>& Places) const {
    const TListOfPairOfStrings& clients = fClients.ClientsData();
    // One snapshot serves the whole loop, so all clients are judged on the same debts.
    const TDebtSnapshot debts(fStore, fDebts);
    std::vector<std::string> codes;
    for (int i = 0; i < clients.GetCount(); ++i) {
        const TPairOfStrings& client = *clients.GetItem(i);
        const bool listed =
            Places.empty() || std::any_of(Places.begin(), Places.end(), [&client](const std::string& Place) {
                return ListedInRelevePaysVille(Place, client.Value);
            });
        // Strictly more than zero: a settled client or one in credit gets no statement.
        if (listed && debts.DetteClient(client.Key) > TMoney()) {
            codes.push_back(client.Key);
        }
    }
    return codes;
}

bool TRelevesPdf::WriteClientReleves(const std::vector<std::string>& Codes, const std::string& Folder) {
    const int count = static_cast<int>(Codes.size());
    fOutput.Console.SetProgressMax(count);
    // With 250 codes the batches are 0-99, 100-199 and 200-249; progress lines appear at 100 and
    // 200, and the closing line of WriteReleves covers the rest.
    for (int first = 0; first < count; first += ProgressStep) {
        const int last = std::min(count, first + ProgressStep);
        std::vector<TRichDocument> releves;
        std::vector<std::string> files;
        for (int i = first; i < last; ++i) {
            std::optional<TRichDocument> releve = fReleveClient.ReleveClientDocument(Codes[i]);
            // Only the composing stops: statements already gathered are still written below. If
            // index 130 fails, 30 files go out, written is 130, and being under 200 it ends the
            // run.
            if (!releve) {
                break;
            }
            releves.push_back(std::move(*releve));
            files.push_back(PdfIn(Folder, Codes[i]));
        }
        const int written = first + static_cast<int>(WriteFiles(releves, files));
        fOutput.Console.SetProgress(written);
        if (written < last) {
            return false;
        }
        if (written % ProgressStep == 0) {
            fOutput.WriteProgress("releves : " + std::to_string(written) + " sur " + std::to_string(count));
        }
    }
    return true;
}

bool TRelevesPdf::WriteReleves(const std::string& Pays, const std::string& Ville, const std::string& Folder) {
    std::vector<std::string> places;
    if (!AskedPlaces(Pays, Ville, places)) {
        return false;
    }
    // Created only once the places are known to be valid, so a mistyped country leaves no folder
    // behind. A folder that already exists is not an error.
    std::error_code error;
    std::filesystem::create_directories(Folder, error);
    if (error) {
        M.Error("releves : dossier impossible a creer :", Folder, ":", error.message());
        return false;
    }
    const std::vector<std::string> codes = IndebtedClients(places);
    if (!WriteClientReleves(codes, Folder)) {
        return false;
    }
    std::vector<TRichDocument> countries;
    std::vector<std::string> files;
    for (const std::string& place : places) {
        countries.push_back(fRelevePaysVille.RelevePaysVilleDocument(place));
        files.push_back(PdfIn(Folder, place));
    }
    // Without a country both sides are 0, so the test passes and the run ends normally.
    if (WriteFiles(countries, files) < places.size()) {
        return false;
    }
    const int count = static_cast<int>(codes.size());
    fOutput.WriteLine(std::to_string(count + static_cast<int>(places.size())) + " releves ecrits : " +
                      std::to_string(count) + " clients, " + std::to_string(places.size()) + " pays");
    return true;
}
