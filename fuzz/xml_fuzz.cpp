// The XML reader and writer of the ledger's text: any file the reader accepts is written so that
// it reads back into the same text, and a valid UTF-8 file that a strict reader accepts stays
// acceptable to it once rewritten.
#include "fuzz_support.h"
#include "lxml_chars.h"
#include "lxml_text.h"
#include "support/scoped_work_dir.h"

namespace {

// Finds a shape of tree that no written text reads back into, so that such a tree is not expected
// to come back node for node: two text nodes side by side (the reader leaves them where it dropped
// a comment or a processing instruction between them; the writer writes them as one text), or an
// empty text node (left by a reference to character 0, which ends the text for the reader).
class TUnwritableShape : public pugi::xml_tree_walker {
public:
    bool Found = false;

    bool for_each(pugi::xml_node& Node) override {
        const bool text = Node.type() == pugi::node_pcdata;
        Found = text && (Node.next_sibling().type() == pugi::node_pcdata || *Node.value() == '\0');
        return !Found;
    }
};

bool HoldsUnwritableShape(pugi::xml_document& Doc) {
    TUnwritableShape walker;
    Doc.traverse(walker);
    return walker.Found;
}

pugi::xml_document ReadBack(const std::string& FileName) {
    pugi::xml_document doc;
    std::string cause;
    if (!ReadXMLFile(FileName, doc, cause)) {
        FuzzFailure("the written text does not read back: " + cause);
    }
    return doc;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
    const std::string input(reinterpret_cast<const char*>(Data), Size);
    const std::string fileName = (TFuzzWorkDir::Path() / "ledger.xml").string();
    WriteWholeFile(fileName, input);
    pugi::xml_document doc;
    std::string cause;
    if (!ReadXMLFile(fileName, doc, cause)) {
        if (cause.empty()) {
            FuzzFailure("a refused file without a cause");
        }
        return 0;
    }
    const std::string written = XMLDocumentText(doc);
    WriteWholeFile(fileName, written);
    if (XMLDocumentText(ReadBack(fileName)) != written && !HoldsUnwritableShape(doc)) {
        FuzzFailure("the written text reads back into another text");
    }
    // Decoding replaces bytes that are not UTF-8, so only valid text is compared.
    if (IsXMLText(input) && StrictUtf8XMLError(input).empty()) {
        if (const std::string error = StrictXMLError(written); !error.empty()) {
            FuzzFailure("a well-formed file was rewritten into one that is not: " + error);
        }
    }
    return 0;
}
