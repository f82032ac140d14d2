// The indexed store against the plain walker it must behave as: random ledgers, random paths of the
// whole language and random sequences of Get, Put and Delete with saves among them; every result,
// every message and the saved file must be the same. The store's saves copy what did not change from
// the file before, so each saved file must also be the whole text of the store's own tree, including
// after the file was changed behind the store's back. A failing case names its seed;
// KESTRUNE_STORE_DIFF_SEED=<seed> and KESTRUNE_STORE_DIFF_CASES=1 replay it alone, a larger
// KESTRUNE_STORE_DIFF_CASES runs longer.
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "lstring_manager_unit.h"
#include "lxml_path.h"
#include "lxml_text.h"
#include "support/file_faults.h"
#include "support/ledger_fixture.h"
#include "support/reference_path_walker.h"

namespace {

// Every save is flushed to the disk, which thousands of cases would wait for minutes; in a folder of
// the memory file system, where there is one, a flush costs nothing.
class TTemporaryFolderInMemory {
public:
    TTemporaryFolderInMemory() {
        if (const char* previous = std::getenv("TMPDIR")) {
            fPrevious = previous;
        }
        if (std::filesystem::is_directory("/dev/shm")) {
            setenv("TMPDIR", "/dev/shm", 1);
        }
    }
    ~TTemporaryFolderInMemory() {
        if (fPrevious) {
            setenv("TMPDIR", fPrevious->c_str(), 1);
        } else {
            unsetenv("TMPDIR");
        }
    }

private:
    std::optional<std::string> fPrevious;
};

// The base classes are made in order: the working folder is made in memory.
class StoreDifferential : private TTemporaryFolderInMemory, public TLedgerTest {};

// Names off the generated tree, some valid, some not.
const std::vector<std::string> OtherNames = {"x", "code", "client", "facture", "note", "1x", "a-b"};
const std::vector<std::string> Attributes = {"code", "index", "k"};
// Few values, so that keys and texts are often shared; some need escapes, some are odd.
const std::vector<std::string> Values = {"0123", "FA1", "1", "due", "a-b=c.d",
                                         "0123", "FA1", "",  " ",   "x\\y"};
const size_t CommonValues = 5;

size_t EnvNumber(const char* Name, size_t Default) {
    const char* text = std::getenv(Name);
    return text ? std::strtoull(text, nullptr, 10) : Default;
}

class TRandomLedger {
public:
    explicit TRandomLedger(uint64_t Seed) : fRandom(Seed) {}

    size_t Below(size_t N) { return N == 0 ? 0 : fRandom() % N; }
    bool Chance(int Percent) { return Below(100) < static_cast<size_t>(Percent); }
    const std::string& Pick(const std::vector<std::string>& From) { return From[Below(From.size())]; }
    const std::string& Common() { return Values[Below(Chance(90) ? CommonValues : Values.size())]; }

    // A small ledger with the usual shape, duplicated keys and a few irregular elements.
    std::string Ledger() {
        pugi::xml_document doc;
        pugi::xml_node clients = doc.append_child("ledger").append_child("clients");
        for (size_t c = 1 + Below(3); c > 0; --c) {
            pugi::xml_node client = Keyed(clients, "client", "code");
            if (Chance(30)) {
                Field(client, "notes_publiques");
            }
            pugi::xml_node factures = client.append_child("factures");
            for (size_t f = 1 + Below(3); f > 0; --f) {
                pugi::xml_node facture = Keyed(factures, "facture", "code");
                for (const char* name : {"status_comptable", "date"}) {
                    Field(facture, name);
                }
                if (Chance(60)) {
                    pugi::xml_node paiements = facture.append_child("paiements");
                    for (size_t p = 1 + Below(3); p > 0; --p) {
                        pugi::xml_node paiement = Keyed(paiements, "paiement", "index");
                        for (const char* name : {"date", "note"}) {
                            Field(paiement, name);
                        }
                    }
                }
            }
        }
        return XMLDocumentText(doc);
    }

    // Mostly a walk through Shape (the ledger as generated) picking real names, keys and texts, so
    // that most paths find something; but any step of the language may come anywhere.
    std::string Path(const pugi::xml_node& Shape, bool ForPut, size_t Plain = 70) {
        std::string path = Chance(2) ? "." : "";
        pugi::xml_node node = Shape;
        const size_t steps = 1 + Below(9);
        for (size_t i = 0; i < steps; ++i) {
            if (i > 0) {
                path += ".";
                if (Chance(ForPut ? 3 : 10)) {
                    node = node.parent(); // an empty step: climb
                    continue;
                }
            }
            const pugi::xml_node child = Chance(97) ? RandomChild(node) : pugi::xml_node();
            path += SM.EscapeChars(child ? child.name() : Pick(OtherNames), PathEscapedChars);
            node = child;
            // Most paths end on an element without element children: a field.
            const bool last = i + 1 == steps || (child && !RandomChild(child) && Chance(85));
            const size_t kind = Below(100);
            if (last && ForPut) {
                path += kind < 90 ? "=" + Value(Chance(30) ? child.child_value() : "") : "";
            } else if (last && kind < Plain) {
                // a read ends on a name, a delete mostly too
            } else if (child.first_attribute() && kind < 60) {
                const char* attribute =
                    Chance(90) ? child.first_attribute().name() : Pick(Attributes).c_str();
                path += "-" + SM.EscapeChars(attribute, PathEscapedChars) + "=" +
                        Value(child.first_attribute().value());
            } else if (*child.child_value() && kind < 30) {
                path += "=" + Value(child.child_value());
                if (Chance(70)) {
                    path +=
                        "."; // from the field to the element holding it, as in "status_comptable=due..code"
                    node = node.parent();
                    continue;
                }
            } else if (kind > 95) {
                path += Chance(50) ? "=" + Value("") : "-" + Pick(Attributes) + "=" + Value("");
            }
            if (last) {
                break;
            }
        }
        return path;
    }

private:
    // Mostly Actual (the value an element has), else a common one; now and then left unescaped.
    std::string Value(const char* Actual) {
        const std::string value = *Actual && Chance(60) ? std::string(Actual) : Common();
        return Chance(97) ? SM.EscapeChars(value, PathEscapedChars) : value;
    }

    pugi::xml_node RandomChild(const pugi::xml_node& Node) {
        std::vector<pugi::xml_node> children;
        for (const pugi::xml_node& child : Node.children()) {
            if (child.type() == pugi::node_element) {
                children.push_back(child);
            }
        }
        return children.empty() ? pugi::xml_node() : children[Below(children.size())];
    }

    // An element with its key as attribute and as first child, now and then missing or different.
    pugi::xml_node Keyed(pugi::xml_node Parent, const char* Name, const char* Attribute) {
        pugi::xml_node element = Parent.append_child(Name);
        const std::string key = Common();
        if (Chance(90)) {
            element.append_attribute(Attribute).set_value(key.c_str());
        }
        if (Chance(90)) {
            const std::string text = Chance(90) ? key : Common();
            AddText(element.append_child(Attribute), text);
        }
        return element;
    }

    // A field holding one text, or now and then nothing, two texts or an element beside its text.
    void Field(pugi::xml_node Parent, const char* Name) {
        pugi::xml_node field = Parent.append_child(Name);
        const size_t shape = Below(20);
        if (shape == 0) {
            return;
        }
        AddText(field, Common());
        if (shape == 1) {
            field.append_child(pugi::node_cdata).set_value("cdata");
        } else if (shape == 2) {
            AddText(field.append_child("x"), Common());
        }
    }

    std::mt19937_64 fRandom;
};

// The read that finds what a Put set through the text index: the Put's path with every step reduced to
// its name, the last one filtering on the text set, then the key of the element holding it.
std::string FilterOnText(const std::string& PutPath) {
    std::string path;
    for (const TPathStep& step : ParsePath(PutPath)) {
        path += (path.empty() ? "" : ".") + SM.EscapeChars(step.SearchedField, PathEscapedChars);
        if (step.Last) {
            path += "=" + SM.EscapeChars(step.SearchedValue, PathEscapedChars) + "..code";
        }
    }
    return path;
}

// Rewrites the file in place one byte longer, every range in it moved: what a copy from it would get wrong.
// A byte in the middle of the file changed in place, its size and time kept: only its bytes tell.
void ChangeBehindTheStore(const std::string& FileName) {
    RewriteInPlaceKeepingTime(FileName, [](std::string& Text) {
        char& middle = Text[Text.size() / 2];
        middle = middle == 'a' ? 'b' : 'a';
    });
}

const std::string ChangedBehind = "changed behind";

struct TOperation {
    char Kind; // 'G', 'P', 'D', or 'S' for a save (its path may be ChangedBehind)
    std::string Path;
    int Expected = -1;
};

std::string Describe(const TOperation& Op) {
    return std::string(1, Op.Kind) + " " + Op.Path + " (" + std::to_string(Op.Expected) + ")";
}

// What one side answered, op by op: the result, then the messages it reported, or the saved file.
struct TOutcome {
    std::vector<std::string> Answers;
    std::string Stdout;
};

template <class TSide, class TSaved>
TOutcome RunAll(TSide& Side, const std::vector<TOperation>& Ops, TCapturedMessages& Messages, TSaved Saved) {
    TOutcome outcome;
    testing::internal::CaptureStdout();
    for (const TOperation& op : Ops) {
        Messages.Clear();
        std::string answer;
        switch (op.Kind) {
        case 'G':
            answer = Side.Get(op.Path, op.Expected);
            break;
        case 'P':
            answer = Side.Put(op.Path);
            break;
        case 'D':
            answer = Side.Delete(op.Path);
            break;
        default:
            answer = Saved(op);
        }
        for (const std::string& line : Messages.Lines()) {
            answer += "\n" + line;
        }
        for (const std::string& shown : Messages.Shown()) {
            answer += "\n" + shown;
        }
        outcome.Answers.push_back(answer);
    }
    outcome.Stdout = testing::internal::GetCapturedStdout();
    return outcome;
}

} // namespace

TEST_F(StoreDifferential, AnswersAndSavesAsThePlainWalker) {
    const size_t cases = EnvNumber("KESTRUNE_STORE_DIFF_CASES", 1500);
    const uint64_t firstSeed = EnvNumber("KESTRUNE_STORE_DIFF_SEED", 1);
    for (uint64_t seed = firstSeed; seed < firstSeed + cases; ++seed) {
        TRandomLedger random(seed);
        const std::string ledger = random.Ledger();
        pugi::xml_document shape;
        shape.load_string(ledger.c_str());
        std::vector<TOperation> ops;
        std::vector<TOperation> reads; // asked again after a delete
        for (size_t n = 1 + random.Below(40); n > 0; --n) {
            const size_t kind = random.Below(100);
            if (kind < 45) {
                ops.push_back({'G', random.Path(shape.document_element(), false),
                               random.Chance(50) ? -1 : static_cast<int>(random.Below(3))});
                reads.push_back(ops.back());
            } else if (kind < 75) {
                ops.push_back({'P', random.Path(shape.document_element(), true)});
                if (random.Chance(30)) {
                    ops.push_back({'G', FilterOnText(ops.back().Path)});
                    reads.push_back(ops.back());
                }
            } else if (kind < 85) {
                ops.push_back({'D', random.Path(shape.document_element(), false, 30)});
                if (random.Chance(50) && !reads.empty()) {
                    ops.push_back(reads[random.Below(reads.size())]); // what it removed must be gone
                }
            } else {
                ops.push_back({'S', random.Chance(20) ? ChangedBehind : ""});
            }
        }
        ops.push_back({'S', ""});

        TXMLDBManager& store = Open(ledger);
        std::optional<unsigned long long> savedAt;
        const TOutcome indexed = RunAll(store, ops, fMessages, [&](const TOperation& Op) {
            // Only when the store has something to write: else the file rightly stays as changed.
            if (Op.Path == ChangedBehind && savedAt != store.ChangeCount()) {
                ChangeBehindTheStore(LedgerFile);
            }
            store.Save();
            // The store alone tells a file changed behind it; the saved text is compared below.
            fMessages.Clear();
            savedAt = store.ChangeCount();
            const std::string file = ReadWholeFile(LedgerFile);
            return file == TreeText() ? file : "not the text of the store's tree:\n" + file;
        });
        WriteWholeFile(LedgerFile, ledger);
        TReferencePathWalker walker(LedgerFile);
        const TOutcome plain =
            RunAll(walker, ops, fMessages, [&](const TOperation&) { return walker.Text(); });

        for (size_t i = 0; i < ops.size(); ++i) {
            if (indexed.Answers[i] != plain.Answers[i]) {
                ADD_FAILURE() << "seed " << seed << ", operation " << i + 1 << " of " << ops.size() << ": "
                              << Describe(ops[i]) << "\nindexed: " << indexed.Answers[i]
                              << "\nplain:   " << plain.Answers[i] << "\nledger:\n"
                              << ledger;
                return;
            }
        }
        ASSERT_EQ(indexed.Stdout, plain.Stdout) << "seed " << seed;
    }
}

// Random changes undone give back the tree as last saved, and a store whose changes were undone
// answers every later Get, Put and Delete as a store freshly read from that tree: its indexes and
// its document order came back with it.
TEST_F(StoreDifferential, UndoneChangesLeaveTheStoreAsIfFreshlyRead) {
    const size_t cases = EnvNumber("KESTRUNE_STORE_DIFF_CASES", 1500) / 5;
    const uint64_t firstSeed = EnvNumber("KESTRUNE_STORE_DIFF_SEED", 1);
    for (uint64_t seed = firstSeed; seed < firstSeed + cases; ++seed) {
        TRandomLedger random(seed);
        const std::string ledger = random.Ledger();
        pugi::xml_document shape;
        shape.load_string(ledger.c_str());
        const auto change = [&] {
            return random.Chance(60) ? TOperation{'P', random.Path(shape.document_element(), true)}
                                     : TOperation{'D', random.Path(shape.document_element(), false, 30)};
        };
        std::vector<TOperation> undone;
        for (size_t n = 1 + random.Below(20); n > 0; --n) {
            undone.push_back(change());
        }
        std::vector<TOperation> after;
        for (size_t n = 1 + random.Below(30); n > 0; --n) {
            after.push_back(random.Chance(50) ? TOperation{'G', random.Path(shape.document_element(), false)}
                                              : change());
        }

        TXMLDBManager& store = Open(ledger);
        store.Save();
        const std::string saved = ReadWholeFile(LedgerFile);
        const auto noSave = [](const TOperation&) { return std::string(); };
        RunAll(store, undone, fMessages, noSave);
        store.UndoUnsavedChanges();
        ASSERT_EQ(TreeText(), saved) << "seed " << seed;

        WriteWholeFile("Data/fresh.xml", saved);
        TXMLDBManager fresh("Data/fresh.xml", TOpenMode::ReadOnly);
        const TOutcome expected = RunAll(fresh, after, fMessages, noSave);
        const TOutcome answered = RunAll(store, after, fMessages, noSave);
        for (size_t i = 0; i < after.size(); ++i) {
            ASSERT_EQ(answered.Answers[i], expected.Answers[i])
                << "seed " << seed << ", operation " << i + 1 << ": " << Describe(after[i]) << "\nledger:\n"
                << ledger;
        }
    }
}
