#pragma once
// The text of an XML file kept by the path store: reading a file into a tree, and writing a tree as
// a declaration followed by one element per line, indented by depth, an element holding text written
// on one line with its text. A text that the writer produced reads back into the same tree.
#include <pugixml.hpp>
#include <string>

#include "latomic_file.h"

// The deepest nesting a file may have, the root element being level 1. A deeper file is refused as
// malformed: nothing the store keeps is nested so deep, and the tree is never walked by recursion.
constexpr int MaxXMLDepth = 64;

// Reads FileName into Doc. On failure returns false with a Cause naming the file and, for a text that
// is not well-formed or nested deeper than MaxXMLDepth, the line, the column and the reason.
bool ReadXMLFile(const std::string& FileName, pugi::xml_document& Doc, std::string& Cause);

// Writes the declaration line and Doc's root element to Sink, in pieces of whole lines of about a
// megabyte each.
void WriteXMLDocument(const pugi::xml_document& Doc, const TTextSink& Sink);
// The whole text WriteXMLDocument writes.
std::string XMLDocumentText(const pugi::xml_document& Doc);

// A text node, as the reader keeps it: plain text or a CDATA section.
bool IsTextNode(const pugi::xml_node& Node);
