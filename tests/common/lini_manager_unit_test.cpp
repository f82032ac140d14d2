/*
 * Settings files are checked here from the single line up to the whole reader. The first tests ask
 * the toolkit SM what kind a line is and how it is cut. The later ones write test.ini, let a new
 * TIniManager read it and question that reader by section and key. Messages are captured as well,
 * because a lookup or a load can fail with a message or in silence, and the tests tell the two
 * apart.
 */
#include "lini_manager_unit.h"

#include <gtest/gtest.h>

#include "lstring_manager_unit.h"
#include "support/captured_messages.h"

namespace {

// A settings file written in the test's own working folder, read by a fresh reader.
class IniManagerTest : public testing::Test {
protected:
    // Each call overwrites test.ini and replaces the reader, so a reference kept from an earlier
    // call dangles.
    TIniManager& Load(const std::string& Content) {
        WriteWholeFile("test.ini", Content);
        fIni = std::make_unique<TIniManager>("test.ini");
        return *fIni;
    }

    // Declared before the reader, hence built first and destroyed last: whatever the reader
    // reports while loading is captured.
    TCapturedMessages fMessages;
    std::unique_ptr<TIniManager> fIni;
};

const std::string ReseauFile = "[ Reseau ]\r\nPort = 4000 \r\n; note\r\nHote=a=b\r\n";

} // namespace

TEST(IniLine, TypeOfEachKindOfLine) {
    // Leading spaces are skipped but a tab is not: a tab before a bracket gives an error, and a
    // tab before a semicolon gives a key line once there is an equal sign. The hash sign opens no
    // comment, and a blank line counts as one.
    const std::pair<std::string, std::string> cases[] = {
        {"[general]", "section"}, {"  [ Reseau ]  ", "section"},
        {"[]", "section"},        {"[a]b]", "section"},
        {"'quote", "comment"},    {"; note", "comment"},
        {"  ;x=1", "comment"},    {"", "comment"},
        {"    ", "comment"},      {"a=b", "keyvalue"},
        {"=", "keyvalue"},        {"# a=b", "keyvalue"},
        {"#note", "error"},       {"[open", "error"},
        {"\t[a]", "error"},       {"\t; x=1", "keyvalue"},
        {"\t", "error"},          {"plain words", "error"},
    };
    for (const auto& [line, type] : cases) {
        SCOPED_TRACE("'" + line + "'");
        EXPECT_EQ(SM.IniLineGetType(line), type);
    }
}

// Trimming is the reader's work, not the cutter's: the blanks kept here are gone when the same
// line is read back through Get below.
TEST(IniLine, SectionKeyAndValueAreCutUntrimmed) {
    EXPECT_EQ(SM.IniLineGetSection("  [ Reseau ] "), " Reseau ");
    EXPECT_EQ(SM.IniLineGetSection("[a]b]"), "a");
    EXPECT_EQ(SM.IniLineGetSection("[]"), "");
    EXPECT_EQ(SM.IniLineGetKey("Port = 4000 "), "Port ");
    EXPECT_EQ(SM.IniLineGetValue("Port = 4000 "), " 4000 ");
    EXPECT_EQ(SM.IniLineGetValue("Hote=a=b"), "a");
    EXPECT_EQ(SM.IniLineGetKey("=v"), "");
    EXPECT_EQ(SM.IniLineGetValue("k="), "");
}

TEST_F(IniManagerTest, BlanksAroundKeysAndValuesGoAndAValueEndsAtItsSecondEqualSign) {
    const TIniManager& ini = Load(ReseauFile);
    ASSERT_EQ(ini.SectionCount(), 1);
    EXPECT_EQ(ini.GetSection(0)->Section(), "Reseau");
    EXPECT_EQ(ini.Get("Reseau", "Port"), "4000");
    EXPECT_EQ(ini.Get("Reseau", "Hote"), "a");
    EXPECT_EQ(ini.GetInt("Reseau", "Port"), 4000);
    EXPECT_TRUE(fMessages.Lines().empty());
}

// The walk to the section compares case-sensitively; only its last step ignores case.
TEST_F(IniManagerTest, SectionCaseIsIgnoredOnlyWhereTheWalkStops) {
    const TIniManager& ini = Load(ReseauFile);
    // In byte order RESEAU comes before Reseau and reseau after it, so the walk stops on the
    // section for the first and passes it for the second.
    EXPECT_EQ(ini.Get("RESEAU", "Port"), "4000");
    EXPECT_EQ(ini.Get("reseau", "Port"), "");
    EXPECT_TRUE(fMessages.Lines().empty());
    EXPECT_EQ(ini.Get("Reseau", "port"), "");
    EXPECT_EQ(fMessages.Lines(),
              (std::vector<std::string>{"---Warning---",
                                        "TListOfPairOfStrings.getValue: parametre n'existe pas : port"}));
}

TEST_F(IniManagerTest, GetIntRefusesWhatIsNotAPlainInteger) {
    // A leading zero, a plus sign, a trailing letter and a number beyond 32 bits are refused; the
    // blanks around -7 are not held against it.
    const TIniManager& ini = Load("[g]\na = 04000\nb=+5\nc=12a\nd= -7 \ne=99999999999\n");
    EXPECT_EQ(ini.GetInt("g", "d"), -7);
    for (const std::string key : {"a", "b", "c", "e", "missing"}) {
        SCOPED_TRACE(key);
        fMessages.Clear();
        EXPECT_EQ(ini.GetInt("g", key), 0);
        EXPECT_EQ(fMessages.Shown().back(), "Error:Ini_Manager_Unit:TIniManager:GetInt:Can't Find g " + key);
    }
}

TEST_F(IniManagerTest, LinesThatCannotBeKeptAreSkippedSilently) {
    const TIniManager& ini =
        Load("early=1\n[ ]\nlost=1\n[A]\nk=\n=v\n\tt = 1\nk2=first\n[B]\nx=1\n[A]\nk2=last\n");
    EXPECT_TRUE(fMessages.Lines().empty());
    // Sections with the same name are not merged, and they are held by name rather than in file
    // order: A, B, A becomes A, A, B.
    ASSERT_EQ(ini.SectionCount(), 3);
    EXPECT_EQ(ini.GetSection(0)->Section(), "A");
    EXPECT_EQ(ini.GetSection(1)->Section(), "A");
    EXPECT_EQ(ini.GetSection(2)->Section(), "B");
    // The section read last comes first, so it answers.
    EXPECT_EQ(ini.Get("A", "k2"), "last");
    EXPECT_EQ(ini.GetSection(1)->KeyList().GetValue("k2"), "first");
    // Tabs are not trimmed; the empty key, the empty value and the lines outside a section are lost.
    EXPECT_EQ(ini.GetSection(1)->KeyList().GetValue("\tt"), "1");
    EXPECT_EQ(ini.GetSection(1)->KeyList().GetCount(), 2);
    EXPECT_EQ(ini.Get("B", "x"), "1");
}

TEST_F(IniManagerTest, ByteOrderMarkAtTheStartIsIgnored) {
    // Left in place, the mark would keep the first line from starting with a bracket, and both
    // keys would fall outside any section.
    const TIniManager& ini =
        Load("\xEF\xBB\xBF[general]\r\nComptaServerPort=4000\r\nClientsServerIP=\xEF\xBB\xBFx\r\n");
    EXPECT_EQ(ini.GetInt("general", "ComptaServerPort"), 4000);
    // Only at the start of the file: elsewhere the bytes are the value's own.
    EXPECT_EQ(ini.Get("general", "ClientsServerIP"), "\xEF\xBB\xBFx");
    EXPECT_TRUE(fMessages.Shown().empty());
}

TEST_F(IniManagerTest, MissingOrEmptyFileLeavesAReaderWithoutSections) {
    TIniManager missing("absent.ini");
    EXPECT_EQ(missing.SectionCount(), 0);
    EXPECT_EQ(missing.GetInt("general", "ComptaServerPort"), 0);
    EXPECT_EQ(fMessages.Shown(),
              (std::vector<std::string>{
                  "Error:Ini_Manager_Unit:LoadFromFile:Bad filename : absent.ini",
                  "Error:Ini_Manager_Unit:TIniManager:GetInt:Can't Find general ComptaServerPort"}));
    fMessages.Clear();
    EXPECT_EQ(Load("").SectionCount(), 0);
    EXPECT_EQ(fMessages.Shown(),
              std::vector<std::string>{"Error:Ini_Manager_Unit:LoadFromFile:Fichier ini vide"});
}
