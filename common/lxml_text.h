#pragma once
// The text of an XML file kept by the path store: reading a file into a tree, and writing a tree as
// a declaration followed by one element per line, indented by depth, an element holding text written
// on one line with its text. A text that the writer produced reads back into the same tree.
#include <pugixml.hpp>
#include <string>

// Reads FileName into Doc. On failure returns false with a Cause naming the file and, for a text that
// is not well-formed, the line, the column and the reader's reason.
bool ReadXMLFile(const std::string& FileName, pugi::xml_document& Doc, std::string& Cause);

// The whole text of Doc's root element, after the declaration line.
std::string XMLDocumentText(const pugi::xml_document& Doc);
