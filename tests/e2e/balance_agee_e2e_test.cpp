/*
 * Asks the running server for the aged balance at a fixed day and compares the whole reply,
 * amounts placed by days overdue.
 */
#include "e2e/server_e2e_fixture.h"
#include "support/ledger_builder.h"

namespace {

// Client 0002 is absent here, so its name SAHEL can only come from the company on its invoice.
const std::string ClientFile = "Code;Societe;Adresse;Ville;Pays;Telephone1;Telephone2;Email\n"
                               "0001;PHARMACIE DU PORT;BP 12;DAKAR;SENEGAL;;;port@example.sn\n";

class BalanceAgeeE2ETest : public TServerE2EFixture {};

} // namespace

TEST_F(BalanceAgeeE2ETest, TheAgedBalanceAsAtAGivenDayComesBackAsAFieldList) {
    // FA00001 keeps 1250.40 - 500 = 750.40 open, written 750,4; with the 200 of FA00002 the row of
    // 0001 ends in 950,4.
    StartPrograms(LedgerXml({{"0001",
                              {{"FA00001", "partiel", "05/03/2019", "1250.40", {{"1", "20/04/2019", "500"}}},
                               {"FA00002", "due", "20/05/2019", "200"}}},
                             {"0002", {{"FA00003", "due", "10/01/2019", "90", {}, "PHARMACIE DU SAHEL"}}}}),
                  ClientFile);
    ASSERT_TRUE(ClientGridOnceTheBaseArrived());
    // As at 30/06/2019: FA00001 fell due on 04/04 (87 days), FA00002 on 19/06 (11 days), FA00003 on
    // 09/02 (141 days).
    EXPECT_EQ(Request("BALANCEAGEE", "30/06/2019"), "0001;PORT;0;200;0;750,4;0;0;950,4;"
                                                    "0002;SAHEL;0;0;0;0;90;0;90;"
                                                    "TOTAL;;0;200;0;750,4;90;0;1040,4");
    // A day written with dashes gets an empty reply and a line in the trace.
    EXPECT_EQ(Request("BALANCEAGEE", "30-06-2019"), "");
    EXPECT_TRUE(TraceFileHolds("BALANCEAGEE"));
}
