#include "releves_pdf.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "client_base.h"
#include "kestrune_console.h"
#include "ledger/debt_snapshot.h"
#include "lstring_manager_unit.h"
#include "ltrace_unit.h"
#include "safe_file_name.h"

namespace {

std::string PdfIn(const std::string& Folder, const std::string& Name) {
    return (std::filesystem::path(Folder) / (SafeFileName(Name) + ".pdf")).string();
}

} // namespace

TRelevesPdf::TRelevesPdf(const TXMLDBManager& Store, const TDebts& Debts, const TClientBase& Clients,
                         TToolOutput Output, TPdfRenderer Render)
    : fStore(Store), fDebts(Debts), fClients(Clients), fOutput(std::move(Output)), fRender(std::move(Render)),
      fReleveClient(Store, Debts, Clients, fBequille, fOutput.Console),
      fRelevePaysVille(Store, Debts, Clients, fBequille, fOutput.Console) {}

bool TRelevesPdf::WriteReleve(const std::string& Code, const std::string& FileName) {
    const std::optional<TRichDocument> releve = fReleveClient.ReleveClientDocument(Code);
    return releve && WritePdfFile(*releve, fRender, FileName);
}

bool TRelevesPdf::AskedPlaces(const std::string& Pays, const std::string& Ville,
                              std::vector<std::string>& Places) const {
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
    const TDebtSnapshot debts(fStore, fDebts);
    std::vector<std::string> codes;
    for (int i = 0; i < clients.GetCount(); ++i) {
        const TPairOfStrings& client = *clients.GetItem(i);
        const bool listed =
            Places.empty() || std::any_of(Places.begin(), Places.end(), [&client](const std::string& Place) {
                return ListedInRelevePaysVille(Place, client.Value);
            });
        if (listed && debts.DetteClient(client.Key) > 0) {
            codes.push_back(client.Key);
        }
    }
    return codes;
}

bool TRelevesPdf::WriteReleves(const std::string& Pays, const std::string& Ville, const std::string& Folder) {
    std::vector<std::string> places;
    if (!AskedPlaces(Pays, Ville, places)) {
        return false;
    }
    std::error_code error;
    std::filesystem::create_directories(Folder, error);
    if (error) {
        M.Error("releves : dossier impossible a creer :", Folder, ":", error.message());
        return false;
    }
    const std::vector<std::string> codes = IndebtedClients(places);
    const int count = static_cast<int>(codes.size());
    fOutput.Console.SetProgressMax(count);
    for (int i = 0; i < count; ++i) {
        if (!WriteReleve(codes[i], PdfIn(Folder, codes[i]))) {
            return false;
        }
        fOutput.Console.SetProgress(i + 1);
        if ((i + 1) % ProgressStep == 0) {
            fOutput.WriteProgress("releves : " + std::to_string(i + 1) + " sur " + std::to_string(count));
        }
    }
    for (const std::string& place : places) {
        if (!WritePdfFile(fRelevePaysVille.RelevePaysVilleDocument(place), fRender, PdfIn(Folder, place))) {
            return false;
        }
    }
    fOutput.WriteLine(std::to_string(count + static_cast<int>(places.size())) + " releves ecrits : " +
                      std::to_string(count) + " clients, " + std::to_string(places.size()) + " pays");
    return true;
}
