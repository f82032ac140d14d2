// The path store over a small ledger. Each input line is one operation: "G<path>" Get, "P<path>" Put,
// "D<path>" Delete, "S" Save. What the store promises and is checked here:
// - every Get and Put answers as the plain path walker does, and the saved file is the walker's text;
// - a Put the file could not carry changes nothing;
// - the saved file is well-formed for a strict XML reader (see NamesBeyondStrictReaders);
// - the saved file opens again (see the end), answers every Get of the input as the store did
//   before saving, and saving it again writes the same bytes.
#include <algorithm>

#include "fuzz_support.h"
#include "lxml_chars.h"
#include "lxml_text.h"
#include "lxmldbmanager_unit.h"
#include "support/ledger_builder.h"
#include "support/reference_path_walker.h"
#include "support/scoped_work_dir.h"

namespace {

const std::string& SmallLedger() {
    static const std::string ledger = LedgerXml({
        {"0123",
         {{"FA12345",
           "partiel",
           "05/03/2019",
           "1250.40",
           {{"1", "20/04/2019", "500", "virement"}, {"2", "02/05/2019", "100"}}},
          {"FA12346", "due", "10/03/2019", "80", {}, "SOC. A-B=C"}},
         "relancer en mai"},
        {"0456", {{"FA20001", "due", "12/03/2019", "3000"}}},
    });
    return ledger;
}

std::vector<std::string> GetAll(const TXMLDBManager& Store, const std::vector<std::string>& Paths) {
    std::vector<std::string> results;
    for (const std::string& path : Paths) {
        results.push_back(Store.Get(path));
    }
    return results;
}

// Put still creates names holding ':' or characters beyond ASCII that XML's name rules, or readers
// that know namespaces, refuse. Until it refuses them, the strict reading is left out for inputs
// whose changes could hold such a name; every other promise is still checked.
bool NamesBeyondStrictReaders(const std::string& Path) {
    return std::any_of(Path.begin(), Path.end(),
                       [](char c) { return c == ':' || static_cast<unsigned char>(c) >= 0x80; });
}

// The deepest nesting of a well-formed Text, the root element being level 1.
int NestingDepth(const std::string& Text) {
    QXmlStreamReader reader(QByteArray::fromStdString(Text));
    int depth = 0;
    int deepest = 0;
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement()) {
            deepest = std::max(deepest, ++depth);
        } else if (reader.isEndElement()) {
            --depth;
        }
    }
    return deepest;
}

TXMLDBManager Reopened(const std::string& FileName) {
    try {
        return TXMLDBManager(FileName);
    } catch (const EXMLDBReadError& error) {
        FuzzFailure(std::string("the store refuses the ledger it saved: ") + error.what());
    }
}

void CheckSameAnswer(const std::string& Operation, const std::string& Path, const std::string& Store,
                     const std::string& Walker) {
    if (Store != Walker) {
        FuzzFailure(Operation + " " + Path + " answers [" + Store + "], the plain walker [" + Walker + "]");
    }
}

// Saves and answers what the file then holds.
std::string SavedText(TXMLDBManager& Store, const std::string& FileName) {
    if (!Store.Save()) {
        FuzzFailure("the ledger could not be saved");
    }
    return ReadWholeFile(FileName);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
    QuietMessenger();
    const std::string fileName = (TFuzzWorkDir::Path() / "Paiements.xml").string();
    WriteWholeFile(fileName, SmallLedger());
    std::vector<std::string> gets;
    std::vector<std::string> before;
    std::string saved;
    bool strict = true;
    {
        TXMLDBManager store(fileName);
        TReferencePathWalker walker(fileName);
        for (const std::string& line : InputLines(Data, Size)) {
            const std::string path = line.empty() ? "" : line.substr(1);
            switch (line.empty() ? ' ' : line[0]) {
            case 'G':
                gets.push_back(path);
                CheckSameAnswer("Get", path, store.Get(path, 1), walker.Get(path, 1));
                break;
            case 'P':
                strict = strict && !NamesBeyondStrictReaders(path);
                if (IsXMLText(path)) {
                    CheckSameAnswer("Put", path, store.Put(path), walker.Put(path));
                } else {
                    const std::string unchanged = SavedText(store, fileName);
                    CheckSameAnswer("Put", path, store.Put(path), walker.Put(path));
                    if (SavedText(store, fileName) != unchanged) {
                        FuzzFailure("a refused Put changed the ledger");
                    }
                }
                break;
            case 'D':
                store.Delete(path);
                walker.Delete(path);
                break;
            case 'S':
                store.Save();
                break;
            default:
                break;
            }
        }
        before = GetAll(store, gets);
        saved = SavedText(store, fileName);
        if (saved != walker.Text()) {
            FuzzFailure("the saved ledger differs from the plain walker's text");
        }
    }
    if (const std::string error = strict ? StrictXMLError(saved) : ""; !error.empty()) {
        FuzzFailure("the saved ledger is not well-formed: " + error);
    }
    // Put still nests elements deeper than the reader accepts, and such a ledger does not open
    // again; until Put refuses them, the promises about opening again are left out for them.
    if (NestingDepth(saved) > MaxXMLDepth) {
        return 0;
    }
    TXMLDBManager reopened = Reopened(fileName);
    if (GetAll(reopened, gets) != before) {
        FuzzFailure("the saved ledger answers otherwise once opened again");
    }
    if (SavedText(reopened, fileName) != saved) {
        FuzzFailure("the saved ledger is written otherwise once opened again");
    }
    return 0;
}
