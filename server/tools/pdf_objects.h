#pragma once
// A PDF file read as objects, as the program's PDF drawing writes it: a cross-reference table and its
// trailer at the end, objects found through the table and parsed when first asked for. Values keep
// the bytes they are written in, so that an object can be copied as it stands, its references
// renumbered. A file updated in place (more than one table) or with its table compressed in a
// stream is not read: the drawing never writes one.
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

struct TPdfValue {
    enum class TKind { Atom, Reference, Array, Dictionary };
    TKind Kind = TKind::Atom;
    // The value as written in the file: a number, a name, a string, a keyword, or the whole of an
    // array, a dictionary or a reference.
    std::string_view Text;
    // Reference: the object it names.
    int Object = 0;
    // Array: its items; Dictionary: its keys (names, with their '/') and values in turn.
    std::vector<TPdfValue> Items;

    // Dictionary: the value of Key ("/Type"); nullptr when it has none.
    const TPdfValue* Find(std::string_view Key) const;
    // Atom: the whole number it writes.
    std::optional<long long> Integer() const;
    // The references it holds, at any depth, in the order they are written.
    void CollectReferences(std::vector<const TPdfValue*>& References) const;
};

struct TPdfObject {
    TPdfValue Value;
    // Everything between "N G obj" and "endobj": the value, and the stream that follows it, if any.
    std::string_view Body;
};

class TPdfFile {
public:
    // Reads the cross-reference table and the trailer of Bytes, which must outlive this; false, with
    // the cause, when there are none this reader knows.
    bool Open(std::string_view Bytes, std::string& Cause);

    const TPdfValue& Trailer() const { return fTrailer; }
    // What comes before the first object: the version line, and the line telling that the file is
    // binary.
    std::string_view Header() const { return fHeader; }
    // Object Number; nullptr, with the cause, when the table has no such object or it is malformed.
    const TPdfObject* Object(int Number, std::string& Cause);
    // The value of the object Value refers to, when it is a reference, or else Value itself; nullptr,
    // with the cause, when that object cannot be read.
    const TPdfValue* Resolve(const TPdfValue& Value, std::string& Cause);

private:
    bool ReadObject(int Number, TPdfObject& Object, std::string& Cause);

    std::string_view fBytes;
    std::string_view fHeader;
    TPdfValue fTrailer;
    std::unordered_map<int, size_t> fOffsets;
    std::unordered_map<int, TPdfObject> fObjects;
    // Objects being read: a stream's length that refers back to it is an error, not an endless loop.
    std::unordered_set<int> fReading;
};
