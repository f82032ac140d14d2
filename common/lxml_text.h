#pragma once
// The text of an XML file kept by the path store: reading a file into a tree, and writing a tree as
// a declaration followed by one element per line, indented by depth, an element holding text written
// on one line with its text. A text that the writer produced reads back into the same tree.
#include <cstdint>
#include <pugixml.hpp>
#include <string>

#include "latomic_file.h"

// The deepest nesting a file may have, the root element being level 1. A deeper file is refused as
// malformed: nothing the store keeps is nested so deep, and the tree is never walked by recursion.
constexpr int MaxXMLDepth = 64;

// Reads FileName into Doc. On failure returns false with a Cause naming the file and, for a text that
// is not well-formed or nested deeper than MaxXMLDepth, the line, the column and the reason.
bool ReadXMLFile(const std::string& FileName, pugi::xml_document& Doc, std::string& Cause);

// Where an element's text lies in a written text: its lines, indentation and last line feed included.
struct TTextRange {
    uint64_t Offset = 0;
    uint64_t Length = 0;
};

// The elements of one depth (the root element's is 0) as units of the text: the writer tells where
// each one's text went, and may have the text of one put in by other means (copied from an earlier
// file) instead of writing it. An element's text depends only on its subtree and its depth.
class TXMLTextUnits {
public:
    virtual ~TXMLTextUnits() = default;
    virtual size_t Depth() const = 0;
    // Where the text of Element lies in what Copy copies from, or null when it is to be written.
    virtual const TTextRange* Recorded(const pugi::xml_node& Element) const = 0;
    // Puts that text in the output; everything before it has been handed to the sink.
    virtual void Copy(const TTextRange& Range) = 0;
    virtual void Placed(const pugi::xml_node& Element, const TTextRange& Range) = 0;
};

// Writes the declaration line and Doc's root element to Sink, in pieces of whole lines of about a
// megabyte each; with Units, the units' text copied where they say so.
void WriteXMLDocument(const pugi::xml_document& Doc, const TTextSink& Sink, TXMLTextUnits* Units = nullptr);
// The whole text WriteXMLDocument writes.
std::string XMLDocumentText(const pugi::xml_document& Doc);

// A text node, as the reader keeps it: plain text or a CDATA section.
bool IsTextNode(const pugi::xml_node& Node);
