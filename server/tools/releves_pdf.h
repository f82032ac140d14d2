#pragma once
// `releve` and `releves`: the statements of the workstations' RELEVECLIENT and RELEVEPAYSVILLE, as
// composed at this moment, written as PDF files to send to the clients: one client's, or every
// indebted client's (of one country, or one part of Cameroon) with the country's own.
#include <string>

#include "pdf_batch_renderer.h"
#include "reports/bequille.h"
#include "reports/releve_client.h"
#include "reports/releve_pays_ville.h"
#include "tool_output.h"

class TClientBase;
class TDebts;
class TXMLDBManager;

class TRelevesPdf {
public:
    // Client statements are drawn this many at a time, sharing their fonts, and progress is reported as
    // one line per this many written: the fonts' cost is spread over a batch, and a run still writes
    // its files, and stops at a failed one, as it goes.
    static constexpr int ProgressStep = 100;

    TRelevesPdf(const TXMLDBManager& Store, const TDebts& Debts, const TClientBase& Clients,
                TToolOutput Output, TPdfBatchRenderer Render);

    // Client Code's statement as FileName; false, with an error naming it, for a client the client
    // base does not know, or when the file could not be written.
    bool WriteReleve(const std::string& Code, const std::string& FileName);
    // Into Folder (created when missing): CODE.pdf for every client of the client base that owes
    // something, in code order; with Pays, only those of the country (Ville: of that part of
    // Cameroon), then the country's statement as PAYS.pdf, or each part's as CAMEROUN-VILLE.pdf. Names
    // are SafeFileName's. Ends with the count written. False, with an error naming it, for an unknown
    // country or part, and at the first file that could not be written.
    bool WriteReleves(const std::string& Pays, const std::string& Ville, const std::string& Folder);

private:
    // The country statements asked for, as RELEVEPAYSVILLE names them; false, with an error naming
    // what is unknown.
    bool AskedPlaces(const std::string& Pays, const std::string& Ville,
                     std::vector<std::string>& Places) const;
    // The clients whose statement is asked for: indebted, and listed in one of Places when any.
    std::vector<std::string> IndebtedClients(const std::vector<std::string>& Places) const;
    // CODE.pdf in Folder for each of Codes, in order, with the progress; false at the first that
    // could not be composed, drawn or written, those before it written.
    bool WriteClientReleves(const std::vector<std::string>& Codes, const std::string& Folder);
    // Documents, drawn together, written as FileNames in order: how many were written, all of them
    // unless one could not be drawn or written (the error in the trace).
    size_t WriteFiles(const std::vector<TRichDocument>& Documents, const std::vector<std::string>& FileNames);

    const TXMLDBManager& fStore;
    const TDebts& fDebts;
    const TClientBase& fClients;
    TToolOutput fOutput;
    TPdfBatchRenderer fRender;
    TBequille fBequille;
    TReleveClient fReleveClient;
    TRelevePaysVille fRelevePaysVille;
};
