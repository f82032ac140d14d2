#pragma once
// A small ledger, written from a literal into ./Data/Paiements.xml of a fresh working folder, with the
// messenger captured. The literal is in the store's own file format, so loading it and saving gives
// the same bytes back.
//
// Three clients: 0123 (invoice FA12345 "partiel" with three payments: one with a note, one with an
// empty note, one whose note holds two text nodes; invoice FA12346 "due"; a note after its invoices),
// 0456 (a note before its invoices, holding '-', '=' and '.'; invoice FA20001 "due") and a client
// whose code was never filled in.
#include <filesystem>
#include <gtest/gtest.h>
#include <optional>
#include <string>

#include "lxml_text.h"
#include "lxmldbmanager_unit.h"
#include "support/captured_messages.h"

inline const std::string LedgerFile = "Data/Paiements.xml";

inline const std::string EmptyLedger = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<ledger/>\n";

inline const std::string FixtureLedger = R"(<?xml version="1.0" encoding="utf-8"?>
<ledger>
  <clients>
    <client code="0123">
      <code>0123</code>
      <factures>
        <facture code="FA12345">
          <code>FA12345</code>
          <status_comptable>partiel</status_comptable>
          <date>05/03/2019</date>
          <societe>SOC. ANONYME</societe>
          <montant_ttc>1250.40</montant_ttc>
          <paiements>
            <paiement index="1">
              <index>1</index>
              <date>20/04/2019</date>
              <montant>500</montant>
              <note>virement</note>
            </paiement>
            <paiement index="2">
              <index>2</index>
              <date>02/05/2019</date>
              <montant>100</montant>
              <note/>
            </paiement>
            <paiement index="3">
              <index>3</index>
              <date>03/05/2019</date>
              <montant>50</montant>
              <note>avant<![CDATA[ & apres]]></note>
            </paiement>
          </paiements>
        </facture>
        <facture code="FA12346">
          <code>FA12346</code>
          <status_comptable>due</status_comptable>
          <date>10/03/2019</date>
        </facture>
      </factures>
      <notes_publiques>relancer en mai</notes_publiques>
    </client>
    <client code="0456">
      <notes_publiques>a-b=c.d</notes_publiques>
      <code>0456</code>
      <factures>
        <facture code="FA20001">
          <code>FA20001</code>
          <status_comptable>due</status_comptable>
          <date>12/03/2019</date>
        </facture>
      </factures>
    </client>
    <client code="">
      <code/>
      <notes_publiques>sans code</notes_publiques>
    </client>
  </clients>
</ledger>
)";

class TLedgerTest : public testing::Test {
protected:
    TLedgerTest() { std::filesystem::create_directory("Data"); }

    // Writes the ledger file and opens the store on it.
    TXMLDBManager& Open(const std::string& Text = FixtureLedger) {
        fDB.reset(); // saves the previous store first
        WriteWholeFile(LedgerFile, Text);
        return fDB.emplace(LedgerFile);
    }
    // Saves and answers what the file then holds.
    std::string SavedText() {
        fDB->Save();
        return ReadWholeFile(LedgerFile);
    }
    // The whole text of the store's tree as the writer gives it, whatever a save copied from its file.
    std::string TreeText() const {
        pugi::xml_document doc;
        doc.append_copy(fDB->RootElement());
        return XMLDocumentText(doc);
    }

    TCapturedMessages fMessages; // first: the working folder outlives the store, which saves on its end
    std::optional<TXMLDBManager> fDB;
};
