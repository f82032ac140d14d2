#pragma once
// The commands the accounting workstations send, in the order they are tried.
#include <vector>

#include "reports/pdf_file.h"
#include "request_dispatcher.h"

class TBalanceAgee;
class TClientBase;
class TClientNotes;
class TDataRelanceClient;
class TDataResumePaiements;
class TDebts;
class TFacturesEchuesUneSemaine;
class TFacturesParEcheance;
class TInvoiceGrids;
class TJournalFile;
class TLedgerMutations;
class TRelevePaysVille;
class TReleveClient;
class TSituations;

// The parts of the server the commands call into.
struct TCommandParts {
    TClientBase& Clients;
    TDebts& Debts;
    TClientNotes& Notes;
    TInvoiceGrids& Grids;
    TLedgerMutations& Mutations;
    TReleveClient& ReleveClient;
    TRelevePaysVille& RelevePaysVille;
    TFacturesEchuesUneSemaine& FacturesEchuesUneSemaine;
    TFacturesParEcheance& FacturesParEcheance;
    TSituations& Situations;
    TDataRelanceClient& DataRelanceClient;
    TDataResumePaiements& DataResumePaiements;
    TBalanceAgee& BalanceAgee;
    // Draws a statement as PDF; empty in a program that cannot draw.
    const TPdfRenderer& RenderPdf;
    const TJournalFile& JournalFile;
};

std::vector<TCommand> BuildCommandTable(TCommandParts Parts);
