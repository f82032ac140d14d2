#pragma once
// The ledger consistency check: the file on disk scanned as text, then every client, invoice and
// payment read back through the store and checked under fifteen headings, one line per anomaly.
// It only reads. Between two clients it lets pending events through, so workstations are served
// while it runs; every value is read again by its path, so a client changed or removed meanwhile
// is simply seen in its current state.
#include <functional>
#include <string>
#include <vector>

#include "tool_output.h"

class TXMLDBManager;

class TVerifBases {
public:
    TVerifBases(const TXMLDBManager& Store, std::string LedgerFileName, TToolOutput Output);

    void Run();

private:
    using TClientCheck = std::function<void(const std::string& C)>;
    using TFactureCheck = std::function<void(const std::string& F, const std::string& H)>;
    using TPaiementCheck =
        std::function<void(const std::string& F, const std::string& P, const std::string& Q)>;

    void AnalysePhysique();
    // A heading, then Check for every client of the list read at the start, with the progress bar
    // and the pending events before each one.
    void Section(const std::string& Title, const TClientCheck& Check);
    void FactureSection(const std::string& Title, const TFactureCheck& Check);
    void PaiementSection(const std::string& Title, const TPaiementCheck& Check);
    // The three tests of an amount: a number, written as the office writes it, positive.
    void CheckMontant(const std::string& Montant, const std::string& F, const std::string& NonPositif);
    void CheckSommePaiements(const std::string& F, const std::string& H);
    std::vector<std::string> PaiementIndexes(const std::string& H) const;

    std::vector<std::string> FactureCodes(const std::string& C) const;
    std::string Value(const std::string& Path) const;
    void Write(const std::string& Line) const { fOutput.WriteLine(Line); }

    const TXMLDBManager& fStore;
    std::string fLedgerFileName;
    TToolOutput fOutput;
    std::vector<std::string> fClients;
};
