#include "pdf_book_split.h"

#include <algorithm>
#include <cstdio>
#include <deque>
#include <initializer_list>
#include <unordered_map>

#include "lutf8.h"
#include "pdf_objects.h"

namespace {

// The objects every part's file writes itself, under these numbers; the copies follow.
constexpr int CatalogNumber = 1;
constexpr int PagesNumber = 2;
constexpr int InfoNumber = 3;
constexpr int FirstCopyNumber = 4;

// Text (UTF-8) as a PDF text string: UTF-16 after its byte order mark, in hexadecimal, so that no
// character of a title can end the string or the dictionary that holds it.
std::string PdfTextString(std::string_view Text) {
    static const char* const Hex = "0123456789ABCDEF";
    std::string text = "<FEFF";
    const auto unit = [&text](char32_t Unit) {
        for (int shift = 12; shift >= 0; shift -= 4) {
            text += Hex[(Unit >> shift) & 0xF];
        }
    };
    for (size_t pos = 0; pos < Text.size();) {
        const std::optional<TUtf8Char> c = DecodeUtf8(Text, pos);
        const char32_t code = c ? c->Code : 0xFFFD;
        pos += c ? c->Length : 1;
        if (code >= 0x10000) {
            unit(0xD800 + ((code - 0x10000) >> 10));
            unit(0xDC00 + ((code - 0x10000) & 0x3FF));
        } else {
            unit(code);
        }
    }
    return text + ">";
}

// What the book is made of, read once for all its parts.
struct TBookShape {
    int Catalog = 0;
    int PageTree = 0;
    const TPdfValue* PageTreeDictionary = nullptr;
    // The book's pages, in order.
    std::vector<int> Pages;
    // The book's information dictionary (0 and nullptr without one).
    int Info = 0;
    const TPdfValue* InfoDictionary = nullptr;
};

// False, with What as the cause unless a deeper one is given already.
bool Refuse(std::string& Cause, const std::string& What) {
    if (Cause.empty()) {
        Cause = What;
    }
    return false;
}

// The dictionary Value is, or refers to; nullptr, with the cause, when it is none.
const TPdfValue* Dictionary(TPdfFile& Book, const TPdfValue* Value, std::string& Cause) {
    const TPdfValue* resolved = Value ? Book.Resolve(*Value, Cause) : nullptr;
    return resolved && resolved->Kind == TPdfValue::TKind::Dictionary ? resolved : nullptr;
}

bool IsReference(const TPdfValue* Value) {
    return Value && Value->Kind == TPdfValue::TKind::Reference;
}

bool ReadShape(TPdfFile& Book, TBookShape& Shape, std::string& Cause) {
    const TPdfValue* root = Book.Trailer().Find("/Root");
    const TPdfValue* catalog = IsReference(root) ? Dictionary(Book, root, Cause) : nullptr;
    const TPdfValue* pages = catalog ? catalog->Find("/Pages") : nullptr;
    Shape.PageTreeDictionary = IsReference(pages) ? Dictionary(Book, pages, Cause) : nullptr;
    const TPdfValue* kids = Shape.PageTreeDictionary ? Shape.PageTreeDictionary->Find("/Kids") : nullptr;
    if (!kids || kids->Kind != TPdfValue::TKind::Array) {
        return Refuse(Cause, "pas de catalogue et d'arbre de pages");
    }
    Shape.Catalog = root->Object;
    Shape.PageTree = pages->Object;
    for (const TPdfValue& kid : kids->Items) {
        const TPdfValue* page = IsReference(&kid) ? Dictionary(Book, &kid, Cause) : nullptr;
        const TPdfValue* type = page ? page->Find("/Type") : nullptr;
        if (!type || type->Text != "/Page") {
            return Refuse(Cause, "arbre de pages a plusieurs niveaux, ou page sans /Type /Page");
        }
        Shape.Pages.push_back(kid.Object);
    }
    if (const TPdfValue* info = Book.Trailer().Find("/Info")) {
        Shape.InfoDictionary = IsReference(info) ? Dictionary(Book, info, Cause) : nullptr;
        if (!Shape.InfoDictionary) {
            return Refuse(Cause, "dictionnaire d'information illisible");
        }
        Shape.Info = info->Object;
    }
    return true;
}

// One part's file: its pages and every object they reach copied from the book, numbered in the
// order they are met; the book's catalog, page tree and information are those the file writes.
class TPartFile {
public:
    TPartFile(TPdfFile& Book, const TBookShape& Shape) : fBook(Book), fShape(Shape) {
        fNumbers[Shape.Catalog] = CatalogNumber;
        fNumbers[Shape.PageTree] = PagesNumber;
        if (Shape.Info != 0) {
            fNumbers[Shape.Info] = InfoNumber;
        }
    }

    bool Write(size_t FirstPage, const TPdfBookPart& Part, std::string& File, std::string& Cause) {
        std::string kids;
        for (int page = 0; page < Part.Pages; ++page) {
            kids += std::to_string(Number(fShape.Pages[FirstPage + static_cast<size_t>(page)])) + " 0 R ";
        }
        fFile = fBook.Header();
        Begin(CatalogNumber);
        fFile += "\n<<\n/Type /Catalog\n/Pages " + std::to_string(PagesNumber) + " 0 R\n>>\nendobj\n";
        Begin(PagesNumber);
        fFile += "\n<<\n/Type /Pages\n/Kids [" + kids + "]\n/Count " + std::to_string(Part.Pages) + "\n" +
                 OtherEntries(fShape.PageTreeDictionary, {"/Type", "/Kids", "/Count", "/Parent"}) +
                 ">>\nendobj\n";
        Begin(InfoNumber);
        fFile += "\n<<\n/Title " + PdfTextString(Part.Title) + "\n" +
                 OtherEntries(fShape.InfoDictionary, {"/Title"}) + ">>\nendobj\n";
        while (!fToCopy.empty()) {
            const int number = fToCopy.front();
            fToCopy.pop_front();
            const TPdfObject* object = fBook.Object(number, Cause);
            if (!object) {
                return false;
            }
            Begin(fNumbers.at(number));
            fFile += Renumbered(object->Body, object->Value) + "endobj\n";
        }
        End();
        File = std::move(fFile);
        return true;
    }

private:
    // The part's number of book object Number, given when first met, and then copied.
    int Number(int BookNumber) {
        const auto [known, added] = fNumbers.emplace(BookNumber, FirstCopyNumber + static_cast<int>(fCopied));
        if (added) {
            ++fCopied;
            fToCopy.push_back(BookNumber);
        }
        return known->second;
    }

    // Text, which holds Value, with each reference in Value to the object's part number.
    std::string Renumbered(std::string_view Text, const TPdfValue& Value) {
        std::vector<const TPdfValue*> references;
        Value.CollectReferences(references);
        std::string renumbered;
        renumbered.reserve(Text.size());
        size_t copied = 0;
        for (const TPdfValue* reference : references) {
            const auto at = static_cast<size_t>(reference->Text.data() - Text.data());
            renumbered.append(Text, copied, at - copied);
            renumbered += std::to_string(Number(reference->Object)) + " 0 R";
            copied = at + reference->Text.size();
        }
        renumbered.append(Text, copied);
        return renumbered;
    }

    // The entries of Dictionary, but for those named in Except, one per line.
    std::string OtherEntries(const TPdfValue* Dictionary, std::initializer_list<std::string_view> Except) {
        std::string entries;
        for (size_t i = 0; Dictionary && i + 1 < Dictionary->Items.size(); i += 2) {
            const TPdfValue& key = Dictionary->Items[i];
            if (std::find(Except.begin(), Except.end(), key.Text) == Except.end()) {
                const TPdfValue& value = Dictionary->Items[i + 1];
                entries += std::string(key.Text) + " " + Renumbered(value.Text, value) + "\n";
            }
        }
        return entries;
    }

    void Begin(int PartNumber) {
        const auto index = static_cast<size_t>(PartNumber);
        if (fOffsets.size() <= index) {
            fOffsets.resize(index + 1);
        }
        fOffsets[index] = fFile.size();
        fFile += std::to_string(PartNumber) + " 0 obj";
    }

    void End() {
        const size_t xref = fFile.size();
        fFile += "xref\n0 " + std::to_string(fOffsets.size()) + "\n0000000000 65535 f \n";
        for (size_t number = 1; number < fOffsets.size(); ++number) {
            char entry[21];
            std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", fOffsets[number]);
            fFile += entry;
        }
        fFile += "trailer\n<<\n/Size " + std::to_string(fOffsets.size()) + "\n/Info " +
                 std::to_string(InfoNumber) + " 0 R\n/Root " + std::to_string(CatalogNumber) +
                 " 0 R\n>>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
    }

    TPdfFile& fBook;
    const TBookShape& fShape;
    std::unordered_map<int, int> fNumbers;
    std::deque<int> fToCopy;
    size_t fCopied = 0;
    std::vector<size_t> fOffsets;
    std::string fFile;
};

} // namespace

bool SplitPdfBook(std::string_view Book, const std::vector<TPdfBookPart>& Parts,
                  std::vector<std::string>& Files, std::string& Cause) {
    TPdfFile book;
    TBookShape shape;
    if (!book.Open(Book, Cause) || !ReadShape(book, shape, Cause)) {
        return false;
    }
    size_t pages = 0;
    for (const TPdfBookPart& part : Parts) {
        if (part.Pages < 1) {
            Cause = "document sans page";
            return false;
        }
        pages += static_cast<size_t>(part.Pages);
    }
    if (pages != shape.Pages.size()) {
        Cause = "le PDF a " + std::to_string(shape.Pages.size()) + " pages, les documents " +
                std::to_string(pages);
        return false;
    }
    Files.assign(Parts.size(), {});
    size_t firstPage = 0;
    for (size_t i = 0; i < Parts.size(); ++i) {
        if (!TPartFile(book, shape).Write(firstPage, Parts[i], Files[i], Cause)) {
            return false;
        }
        firstPage += static_cast<size_t>(Parts[i].Pages);
    }
    return true;
}
