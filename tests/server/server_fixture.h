#pragma once
// The server's parts without sockets, over a ledger written from a short literal into a fresh
// working folder, with the messenger captured and the clock fixed.
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>

#include "kestrune_console.h"
#include "lformat_unit.h"
#include "server_parts.h"
#include "support/captured_messages.h"
#include "support/ledger_builder.h"

class TServerFixture : public testing::Test {
protected:
    // The day the tests are run on, at noon.
    static TDateTime Today() { return EncodeDateTime(2021, 6, 1, 12, 0, 0); }

    void SetUp() override { SetNow(Today()); }
    void TearDown() override { ResetNow(); }

    void LoadLedger(const std::string& Xml) {
        std::filesystem::create_directories("Data");
        WriteWholeFile("Data/Paiements.xml", Xml);
        fParts =
            std::make_unique<TServerParts>("./Data/Paiements.xml", fConsole, [this] { ++fBaseRequests; });
        fGridRefreshes.clear();
        fParts->OnClientRowRefreshed = [this](const std::string& Client) {
            fGridRefreshes.push_back(Client);
        };
        fStore = &fParts->PaiementsXMLDBMgr;
        fDebts = &fParts->Debts;
        fClients = &fParts->Clients;
        fGrids = &fParts->Grids;
    }
    void LoadLedger(const std::vector<TClientData>& Clients) { LoadLedger(LedgerXml(Clients)); }

    std::string Request(const std::string& Id, const std::string& Msg) {
        return fParts->Dispatcher.onReceiveKestrune(Id, Msg, "192.168.1.20", 4321).value();
    }

    // Dates relative to Today(), as the ledger writes them.
    static std::string DaysAgo(int Days) { return DateToStr(Today() - Days); }

    TCapturedMessages fMessages;
    TKestruneConsole fConsole;
    std::unique_ptr<TServerParts> fParts;
    // Shortcuts to the parts the tests call directly.
    TXMLDBManager* fStore = nullptr;
    TDebts* fDebts = nullptr;
    TClientBase* fClients = nullptr;
    TInvoiceGrids* fGrids = nullptr;
    int fBaseRequests = 0;
    // The clients whose grid row the mutations refreshed, in order.
    std::vector<std::string> fGridRefreshes;
};
