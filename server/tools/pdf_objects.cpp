/*
 * Turns the bytes of a PDF into objects on demand. Open starts from the last "startxref", follows
 * it to the reference table, notes where the objects in use begin and parses the trailer; Object
 * then has ReadObject parse one object at its noted offset and keeps the result. Both read through
 * TPdfParser, which moves a single position over the bytes. A stream's length may itself be a
 * reference, so ReadObject can come back into Object through Resolve. Open has to succeed before
 * objects are asked for.
 */
#include "pdf_objects.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstring>

namespace {

// Arrays and dictionaries nested deeper than this are taken for a damaged file.
constexpr int MaxDepth = 32;
// Where "startxref" is looked for: in the last bytes of the file.
constexpr size_t TailBytes = 1024;

bool IsBlank(char C) {
    return C == '\0' || C == '\t' || C == '\n' || C == '\f' || C == '\r' || C == ' ';
}

// strchr also finds the NUL that ends its list, so '\0' is ruled out first; it counts as a blank
// instead.
bool IsDelimiter(char C) {
    return C != '\0' && std::strchr("()<>[]{}/%", C) != nullptr;
}

// The whole of Text must be the number: "12" gives 12, while "12a", an empty text or a value too
// large for long long gives nothing. from_chars takes a '-' but no '+', hence the step over a
// leading '+'.
std::optional<long long> ParseInteger(std::string_view Text) {
    long long value = 0;
    const char* end = Text.data() + Text.size();
    const auto [stop, error] = std::from_chars(Text.data() + (Text.starts_with('+') ? 1 : 0), end, value);
    if (Text.empty() || error != std::errc() || stop != end) {
        return std::nullopt;
    }
    return value;
}

// PDF's syntax read from a position of the file: blanks and comments, keywords, values.
class TPdfParser {
public:
    TPdfParser(std::string_view Bytes, size_t Pos) : fBytes(Bytes), fPos(Pos) {}

    size_t Pos() const { return fPos; }

    void SkipBlanks() {
        while (fPos < fBytes.size()) {
            if (fBytes[fPos] == '%') {
                while (fPos < fBytes.size() && fBytes[fPos] != '\n' && fBytes[fPos] != '\r') {
                    ++fPos;
                }
            } else if (IsBlank(fBytes[fPos])) {
                ++fPos;
            } else {
                break;
            }
        }
    }

    // The run of regular characters after the blanks: a number or a keyword ("obj", "R", "true").
    std::string_view Word() {
        // The result is empty at the end of the bytes or in front of a delimiter, which stays
        // unread; a loop over words must stop on it.
        SkipBlanks();
        return Regular();
    }

    // The word is consumed even when it does not match. The position in Cause is where reading
    // began, before any blanks.
    bool Expect(std::string_view Keyword, std::string& Cause) {
        const size_t at = fPos;
        if (Word() != Keyword) {
            Cause = "\"" + std::string(Keyword) + "\" attendu a l'octet " + std::to_string(at);
            return false;
        }
        return true;
    }

    // Into must be fresh: Composite appends to its Items, and Simple sets Kind for references
    // only. Depth is the number of arrays and dictionaries around the value; refusing 33 bounds
    // the recursion.
    bool Value(TPdfValue& Into, std::string& Cause, int Depth = 0) {
        SkipBlanks();
        if (fPos >= fBytes.size()) {
            Cause = "fin du fichier au milieu d'un objet";
            return false;
        }
        if (Depth > MaxDepth) {
            Cause = "valeurs imbriquees trop profondement a l'octet " + std::to_string(fPos);
            return false;
        }
        const size_t start = fPos;
        // "<<" is tested before Simple is chosen, because there a '<' opens a hexadecimal string.
        const bool dictionary = fBytes.substr(fPos, 2) == "<<";
        const bool read = dictionary || fBytes[fPos] == '[' ? Composite(dictionary, Into, Cause, Depth)
                                                            : Simple(Into, Cause);
        Into.Text = fBytes.substr(start, fPos - start);
        return read;
    }

private:
    // The run of regular characters from the position.
    std::string_view Regular() {
        const size_t start = fPos;
        while (fPos < fBytes.size() && !IsBlank(fBytes[fPos]) && !IsDelimiter(fBytes[fPos])) {
            ++fPos;
        }
        return fBytes.substr(start, fPos - start);
    }

    // Keys and values go into one flat list: "<< /Length 12 0 R >>" gives two items, since Value
    // takes the three words of the reference as one.
    bool Composite(bool Dictionary, TPdfValue& Into, std::string& Cause, int Depth) {
        Into.Kind = Dictionary ? TPdfValue::TKind::Dictionary : TPdfValue::TKind::Array;
        const std::string_view close = Dictionary ? ">>" : "]";
        fPos += Dictionary ? 2 : 1;
        for (;;) {
            SkipBlanks();
            // Tested before each item, so "[]" and "<<>>" are accepted. At the end of the bytes
            // nothing matches, and Value reports the premature end.
            if (fBytes.substr(fPos, close.size()) == close) {
                fPos += close.size();
                break;
            }
            TPdfValue item;
            if (!Value(item, Cause, Depth + 1)) {
                return false;
            }
            // An even count means a key comes next; Find relies on this alternation.
            if (Dictionary && Into.Items.size() % 2 == 0 && !item.Text.starts_with('/')) {
                Cause = "cle de dictionnaire attendue a l'octet " + std::to_string(fPos - item.Text.size());
                return false;
            }
            Into.Items.push_back(std::move(item));
        }
        if (Dictionary && Into.Items.size() % 2 != 0) {
            Cause = "dictionnaire sans valeur pour sa derniere cle avant l'octet " + std::to_string(fPos);
            return false;
        }
        return true;
    }

    // A string, a name, a number, a keyword or a reference "N G R".
    bool Simple(TPdfValue& Into, std::string& Cause) {
        const char c = fBytes[fPos];
        if (c == '(') {
            return LiteralString(Cause);
        }
        if (c == '<') {
            const size_t close = fBytes.find('>', fPos);
            if (close == std::string_view::npos) {
                Cause = "chaine hexadecimale sans fin";
                return false;
            }
            fPos = close + 1;
            return true;
        }
        if (c == '/') {
            ++fPos;
            Regular();
            return true;
        }
        const std::string_view word = Word();
        // A stray closing bracket or a brace gives an empty word. Failing here keeps Composite
        // from looping on a position that no longer moves.
        if (word.empty()) {
            Cause = "caractere inattendu a l'octet " + std::to_string(fPos);
            return false;
        }
        Reference(word, Into);
        return true;
    }

    // Parentheses nest: in "(a(b)c)" open goes 1, 2, 1, 0 and the string ends at the last one. A
    // backslash steps over the next character, so an escaped parenthesis is not counted.
    bool LiteralString(std::string& Cause) {
        int open = 0;
        for (; fPos < fBytes.size(); ++fPos) {
            const char c = fBytes[fPos];
            if (c == '\\') {
                ++fPos;
            } else if (c == '(') {
                ++open;
            } else if (c == ')' && --open == 0) {
                ++fPos;
                return true;
            }
        }
        Cause = "chaine sans fin";
        return false;
    }

    // First followed by a generation and "R" makes a reference; otherwise the position stays after it.
    void Reference(std::string_view First, TPdfValue& Into) {
        const std::optional<long long> object = ParseInteger(First);
        if (!object || *object <= 0 || First.starts_with('+')) {
            return;
        }
        // Two more words are read to decide. In "[1 2 3]", 1 is followed by 2 and then 3 instead
        // of "R", so the position returns to just after 1 and 2 is read as its own item.
        const size_t after = fPos;
        const std::optional<long long> generation = ParseInteger(Word());
        if (generation && *generation >= 0 && Word() == "R") {
            Into.Kind = TPdfValue::TKind::Reference;
            // Open accepts only object numbers below INT32_MAX, so a clamped number is reported
            // absent rather than wrapping round to another object.
            Into.Object = static_cast<int>(std::min<long long>(*object, INT32_MAX));
            return;
        }
        fPos = after;
    }

    std::string_view fBytes;
    size_t fPos;
};

} // namespace

const TPdfValue* TPdfValue::Find(std::string_view Key) const {
    if (Kind != TKind::Dictionary) {
        return nullptr;
    }
    // Of duplicate keys, the first one wins.
    for (size_t i = 0; i + 1 < Items.size(); i += 2) {
        if (Items[i].Text == Key) {
            return &Items[i + 1];
        }
    }
    return nullptr;
}

std::optional<long long> TPdfValue::Integer() const {
    return Kind == TKind::Atom ? ParseInteger(Text) : std::nullopt;
}

// The pointers lead into this value's own tree and hold only as long as it is neither changed nor
// destroyed.
void TPdfValue::CollectReferences(std::vector<const TPdfValue*>& References) const {
    if (Kind == TKind::Reference) {
        References.push_back(this);
    }
    for (const TPdfValue& item : Items) {
        item.CollectReferences(References);
    }
}

bool TPdfFile::Open(std::string_view Bytes, std::string& Cause) {
    fBytes = Bytes;
    const size_t tail = Bytes.size() > TailBytes ? Bytes.size() - TailBytes : 0;
    // The last occurrence counts, and it must start within the tail: at 3976 or later in a file of
    // 5000 bytes.
    const size_t startxref = Bytes.rfind("startxref");
    if (startxref == std::string_view::npos || startxref < tail) {
        Cause = "pas de \"startxref\" a la fin du fichier";
        return false;
    }
    TPdfParser parser(Bytes, startxref + std::strlen("startxref"));
    const std::optional<long long> xref = ParseInteger(parser.Word());
    if (!xref || *xref < 0 || static_cast<size_t>(*xref) >= Bytes.size()) {
        Cause = "position de la table de references hors du fichier";
        return false;
    }
    parser = TPdfParser(Bytes, static_cast<size_t>(*xref));
    if (!parser.Expect("xref", Cause)) {
        return false;
    }
    // Becomes the lowest offset in use; with no object in use, the header is the whole file.
    size_t first = Bytes.size();
    // Each section gives a first number and a count, then that many entries: "0 6" covers objects
    // 0 to 5. A table without "trailer" ends in an error, because the empty word at the end of the
    // bytes is no number.
    for (std::string_view word = parser.Word(); word != "trailer"; word = parser.Word()) {
        const std::optional<long long> start = ParseInteger(word);
        const std::optional<long long> count = ParseInteger(parser.Word());
        if (!start || !count || *start < 0 || *count < 0 || *start + *count > INT32_MAX) {
            Cause = "table de references illisible avant l'octet " + std::to_string(parser.Pos());
            return false;
        }
        for (long long i = 0; i < *count; ++i) {
            const std::optional<long long> offset = ParseInteger(parser.Word());
            const std::optional<long long> generation = ParseInteger(parser.Word());
            const std::string_view use = parser.Word();
            if (!offset || !generation || (use != "n" && use != "f") || *offset < 0 ||
                static_cast<size_t>(*offset) >= Bytes.size()) {
                Cause = "entree illisible dans la table de references avant l'octet " +
                        std::to_string(parser.Pos());
                return false;
            }
            // Free entries are checked but not kept, so Object reports them absent.
            if (use == "n") {
                fOffsets[static_cast<int>(*start + i)] = static_cast<size_t>(*offset);
                first = std::min(first, static_cast<size_t>(*offset));
            }
        }
    }
    if (!parser.Value(fTrailer, Cause)) {
        return false;
    }
    if (fTrailer.Kind != TPdfValue::TKind::Dictionary || fTrailer.Find("/Prev") ||
        fTrailer.Find("/XRefStm")) {
        Cause = "trailer d'un fichier mis a jour ou compresse, que ce lecteur ne lit pas";
        return false;
    }
    fHeader = Bytes.substr(0, first);
    return true;
}

const TPdfObject* TPdfFile::Object(int Number, std::string& Cause) {
    // The pointers handed out stay valid while more objects are read: an unordered_map does not
    // move its elements when it grows.
    if (const auto known = fObjects.find(Number); known != fObjects.end()) {
        return &known->second;
    }
    if (!fOffsets.contains(Number) || fReading.contains(Number)) {
        Cause = "objet " + std::to_string(Number) + (fReading.contains(Number) ? " sans fin" : " absent");
        return nullptr;
    }
    fReading.insert(Number);
    TPdfObject object;
    const bool read = ReadObject(Number, object, Cause);
    // Erased after a failure too, so that a later request tries again instead of being told "sans
    // fin".
    fReading.erase(Number);
    if (!read) {
        Cause = "objet " + std::to_string(Number) + " : " + Cause;
        return nullptr;
    }
    return &fObjects.emplace(Number, std::move(object)).first->second;
}

const TPdfValue* TPdfFile::Resolve(const TPdfValue& Value, std::string& Cause) {
    if (Value.Kind != TPdfValue::TKind::Reference) {
        return &Value;
    }
    const TPdfObject* object = Object(Value.Object, Cause);
    return object ? &object->Value : nullptr;
}

bool TPdfFile::ReadObject(int Number, TPdfObject& Object, std::string& Cause) {
    TPdfParser parser(fBytes, fOffsets.at(Number));
    if (ParseInteger(parser.Word()) != Number || !ParseInteger(parser.Word()) ||
        !parser.Expect("obj", Cause)) {
        Cause = "pas d'en-tete \"" + std::to_string(Number) + " 0 obj\" a l'octet " +
                std::to_string(fOffsets.at(Number));
        return false;
    }
    const size_t body = parser.Pos();
    if (!parser.Value(Object.Value, Cause)) {
        return false;
    }
    const size_t afterValue = parser.Pos();
    if (parser.Word() == "stream") {
        const TPdfValue* length = Object.Value.Find("/Length");
        const TPdfValue* resolved = length ? Resolve(*length, Cause) : nullptr;
        const long long bytes = resolved ? resolved->Integer().value_or(-1) : -1;
        size_t data = parser.Pos();
        // The line end after "stream" is not data: two bytes for CR LF, one for LF. SkipBlanks
        // would be wrong here, as the data may itself begin with bytes that look like blanks.
        data += fBytes.substr(data, 2) == "\r\n" ? 2 : (fBytes.substr(data, 1) == "\n" ? 1 : 0);
        // Compared with what remains instead of being added to data first, so a huge length cannot
        // overflow.
        if (bytes < 0 || static_cast<size_t>(bytes) > fBytes.size() - data) {
            Cause =
                "flux de longueur inconnue ou hors du fichier" + (Cause.empty() ? "" : " (" + Cause + ")");
            return false;
        }
        // The data is jumped over by its length, never searched, since it may contain "endstream"
        // itself.
        parser = TPdfParser(fBytes, data + static_cast<size_t>(bytes));
        if (!parser.Expect("endstream", Cause)) {
            return false;
        }
    } else {
        // The word just read was not "stream"; going back lets Expect read it again as "endobj".
        parser = TPdfParser(fBytes, afterValue);
    }
    if (!parser.Expect("endobj", Cause)) {
        return false;
    }
    Object.Body = fBytes.substr(body, parser.Pos() - std::strlen("endobj") - body);
    return true;
}
