#pragma once
// The server's parts without sockets, over a ledger written from a short literal into a fresh
// working folder, with the messenger captured and the clock fixed.
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>

#include "client_base.h"
#include "command_table.h"
#include "kestrune_console.h"
#include "ledger/client_notes.h"
#include "ledger/debts.h"
#include "ledger/invoice_grids.h"
#include "ledger/ledger_mutations.h"
#include "lformat_unit.h"
#include "lxmldbmanager_unit.h"
#include "request_dispatcher.h"
#include "server/ledger_builder.h"
#include "support/captured_messages.h"

class TServerFixture : public testing::Test {
protected:
    // The day the tests are run on, at noon.
    static TDateTime Today() { return EncodeDateTime(2021, 6, 1, 12, 0, 0); }

    void SetUp() override { SetNow(Today()); }
    void TearDown() override { ResetNow(); }

    void LoadLedger(const std::string& Xml) {
        std::filesystem::create_directories("Data");
        WriteWholeFile("Data/Paiements.xml", Xml);
        fStore = std::make_unique<TXMLDBManager>("./Data/Paiements.xml");
        fDebts = std::make_unique<TDebts>(*fStore);
        fNotes = std::make_unique<TClientNotes>(*fStore);
        fClients = std::make_unique<TClientBase>(*fStore, *fDebts, fConsole, [this] { ++fBaseRequests; });
        fGridRefreshes.clear();
        fGrids = std::make_unique<TInvoiceGrids>(*fStore, *fDebts);
        fMutations = std::make_unique<TLedgerMutations>(*fStore, *fDebts, [this](const std::string& Client) {
            fGridRefreshes.push_back(Client);
            fClients->UpdateClientGrid(Client);
        });
        fDispatcher = std::make_unique<TRequestDispatcher>(
            *fStore, fConsole, BuildCommandTable({*fClients, *fDebts, *fNotes, *fGrids, *fMutations}));
    }
    void LoadLedger(const std::vector<TClientData>& Clients) { LoadLedger(LedgerXml(Clients)); }

    std::string Request(const std::string& Id, const std::string& Msg) {
        return fDispatcher->onReceiveKestrune(Id, Msg, "192.168.1.20");
    }

    // Dates relative to Today(), as the ledger writes them.
    static std::string DaysAgo(int Days) { return DateToStr(Today() - Days); }

    TCapturedMessages fMessages;
    TKestruneConsole fConsole;
    std::unique_ptr<TXMLDBManager> fStore;
    std::unique_ptr<TDebts> fDebts;
    std::unique_ptr<TClientNotes> fNotes;
    std::unique_ptr<TClientBase> fClients;
    std::unique_ptr<TInvoiceGrids> fGrids;
    std::unique_ptr<TLedgerMutations> fMutations;
    std::unique_ptr<TRequestDispatcher> fDispatcher;
    int fBaseRequests = 0;
    // The clients whose grid row the mutations refreshed, in order.
    std::vector<std::string> fGridRefreshes;
};
