#include "tools/tool_command.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <sstream>
#include <streambuf>

#include "support/qt_application.h"
#include "support/scoped_work_dir.h"

namespace {

// Standard output on a full disk: it takes nothing.
class TFullStreamBuffer : public std::streambuf {
protected:
    int_type overflow(int_type) override { return traits_type::eof(); }
    std::streamsize xsputn(const char*, std::streamsize) override { return 0; }
};

class ToolCommandTest : public testing::Test {
protected:
    void SetUp() override { std::filesystem::create_directory("Data"); }

    int Run(const std::vector<std::string>& Args, std::ostream& Out) {
        return RunToolCommand(Args, {.Out = Out, .Err = fErr}, {});
    }

    TQtApplicationForTests fQt;
    TScopedWorkDir fDir;
    std::ostringstream fErr;
};

} // namespace

// A script reading the tool's output must not take a part for the whole.
TEST_F(ToolCommandTest, AToolWhoseOutputCannotBeWrittenWholeFailsWithItsCause) {
    WriteWholeFile("Data/journal.txt", "01/06/2021 10:00:00 outil purge-sans-code facture=\"FA24001\"\n");
    TFullStreamBuffer full;
    std::ostream out(&full);
    EXPECT_EQ(Run({"--tool", "journal"}, out), ToolCouldNotRun);
    EXPECT_NE(fErr.str().find("ecriture incomplete sur la sortie standard"), std::string::npos) << fErr.str();
}

// The server running in the same folder keeps its trace; the tool's own goes to standard error, and
// every line it prints, of its output or its trace, stays one line.
TEST_F(ToolCommandTest, AToolLeavesTheServersTraceAndKeepsEachLineToOne) {
    WriteWholeFile("trace.txt", "trace du serveur\n");
    WriteWholeFile("Data/journal.txt", "ligne \x1b[2J\x01"
                                       "fausse\n");
    std::ostringstream out;
    EXPECT_EQ(Run({"--tool", "journal"}, out), ToolRan);
    EXPECT_EQ(out.str(), "ligne \\x1b[2J\\x01fausse\n");

    WriteWholeFile("Data/Paiements.xml", "<ledger><clients>");
    EXPECT_EQ(Run({"--tool", "verif-bases"}, out), ToolCouldNotRun);
    EXPECT_NE(fErr.str().find("TXMLDBManager.Create: ./Data/Paiements.xml"), std::string::npos) << fErr.str();
    EXPECT_EQ(ReadWholeFile("trace.txt"), "trace du serveur\n");

    fErr.str("");
    EXPECT_EQ(Run({"--tool", "balance-agee", "--au", "x\n--\x1b"}, out), ToolWrongUse);
    EXPECT_TRUE(fErr.str().starts_with("date illisible pour --au : x\\n--\\x1b (jj/mm/aaaa attendu)\n"))
        << fErr.str();
}
