#pragma once
// TXMLDBManager: one XML file kept in memory as a small document store, read and changed with dotted
// paths and written back whole by Save.
//
// A path is a sequence of steps separated by '.': "name", "name=value" (the children called name
// whose text is value) and "name-attr=value" (the children called name whose attribute attr is
// value). An empty step climbs to the parent element. A '.', '-', '=' or '\' inside a name or a
// value is written with a backslash before it. The first step names a child of the root element.
#include <pugixml.hpp>
#include <stdexcept>
#include <string>

// The characters escaped inside a step: the three separators, and the backslash itself, so that a
// value ending with one cannot escape the separator after it. The backslash comes first: unescaping
// in this order reads every escaped text back exactly.
inline constexpr const char* PathEscapedChars = "\\.-=";

// How one step of a path acts; decided per step and per operation.
enum TPatternStatus {
    psField,                   // name, more steps follow: go into every child called name
    psFieldFinal,              // name, last step: the children called name are the target
    psFieldValue,              // name=value: go into the children called name whose text is value
    psFieldValueFinal,         // last step of a Put: set (or create) the text of the children called name
    psFieldAttributeValue,     // name-attr=value, more steps: go into the children whose attribute matches
    psFieldAttributeValueFinal // name-attr=value, last step of a Delete: the first such child is the target
};

// The file could not be read into a tree; the text names the file and the reader's cause.
class EXMLDBReadError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// ReadOnly is for a reader beside the server that owns the file: its copy may be older than the
// file by the time it is done, so writing it back would undo the owner's changes.
enum class TOpenMode { ReadWrite, ReadOnly };

class TXMLDBManager {
public:
    // Reads the whole file. A missing or malformed file raises EXMLDBReadError, and nothing is ever
    // written over it.
    explicit TXMLDBManager(const std::string& DBFileName, TOpenMode Mode = TOpenMode::ReadWrite);
    // Saves, as Save does.
    ~TXMLDBManager();
    TXMLDBManager(const TXMLDBManager&) = delete;
    TXMLDBManager& operator=(const TXMLDBManager&) = delete;

    // The values found, ';'-separated, without leading or trailing ';'. When NbrePAttendu is not -1
    // and the number of fields found differs, a warning is reported; the values are returned anyway.
    std::string Get(const std::string& APath, int NbrePAttendu = -1) const;
    // Creates or updates so that the path exists, its last step setting a text. "ok" when the last
    // step found an existing element, the empty text when it created one. A path that is not valid
    // UTF-8 or holds a character XML forbids changes nothing and is reported as an error.
    std::string Put(const std::string& APath);
    // Removes, under each element the path reaches, the first target. Always the empty text.
    std::string Delete(const std::string& APath);
    // Writes the whole tree over the file, atomically, when it changed since the last successful save
    // (a store fresh from its file counts as changed, so that its first save writes the file in the
    // store's own layout). A failure is reported as an error and leaves the file as it was; the tree
    // is kept and the next Save tries again. Opened ReadOnly, writes nothing and
    // answers false.
    bool Save();

private:
    std::string Get(pugi::xml_node FromNode, const std::string& APath) const;
    std::string Put(pugi::xml_node FromNode, const std::string& APath);
    void Delete(pugi::xml_node FromNode, const std::string& APath);
    void Remove(pugi::xml_node Node);

    pugi::xml_document fMainDB;
    std::string fDBFileName;
    TOpenMode fMode;
    // During a Delete: where removed elements wait until the walk is over (see Remove).
    pugi::xml_node fRemoved;
    bool fChanged = true;
};
