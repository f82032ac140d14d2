#include "lxml_text.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

namespace {

const char* const Declaration = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n";
constexpr size_t IndentWidth = 2;

bool ReadWholeFile(const std::string& FileName, std::string& Text, std::string& Cause) {
    const std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(FileName.c_str(), "rb"), std::fclose);
    if (!file) {
        Cause = FileName + " : " + std::strerror(errno);
        return false;
    }
    char buffer[65536];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, file.get())) > 0) {
        Text.append(buffer, n);
    }
    if (std::ferror(file.get())) {
        Cause = FileName + " : " + std::strerror(errno);
        return false;
    }
    return true;
}

// 1-based line and column of a byte offset, for a reader's error.
std::string Position(const std::string& Text, ptrdiff_t Offset) {
    const size_t end = std::min(static_cast<size_t>(std::max<ptrdiff_t>(Offset, 0)), Text.size());
    const size_t line =
        static_cast<size_t>(std::count(Text.begin(), Text.begin() + static_cast<ptrdiff_t>(end), '\n'));
    const size_t lineStart = line == 0 ? 0 : Text.rfind('\n', end - 1) + 1;
    return "ligne " + std::to_string(line + 1) + ", colonne " + std::to_string(end - lineStart + 1);
}

bool IsBlank(char C) {
    return C == ' ' || C == '\t' || C == '\n' || C == '\r';
}

// The reader drops a text made only of blanks as if it were indentation, so such a text is written
// with character references, which the reader keeps.
void AppendBlanksAsReferences(std::string& Out, const char* Text) {
    for (const char* p = Text; *p; ++p) {
        Out += "&#" + std::to_string(static_cast<int>(*p)) + ';';
    }
}

// XML escaping. A carriage return is written as a reference because the reader turns a raw one into
// a line feed; in an attribute the reader also turns raw line feeds and tabs into blanks.
void AppendEscaped(std::string& Out, const char* Text, bool InAttribute) {
    if (!InAttribute && *Text && std::all_of(Text, Text + std::strlen(Text), IsBlank)) {
        AppendBlanksAsReferences(Out, Text);
        return;
    }
    for (const char* p = Text; *p; ++p) {
        switch (*p) {
        case '&':
            Out += "&amp;";
            break;
        case '<':
            Out += "&lt;";
            break;
        case '>':
            Out += "&gt;";
            break;
        case '\r':
            Out += "&#13;";
            break;
        case '"':
            Out += InAttribute ? "&quot;" : "\"";
            break;
        case '\n':
            Out += InAttribute ? "&#10;" : "\n";
            break;
        case '\t':
            Out += InAttribute ? "&#9;" : "\t";
            break;
        default:
            Out += *p;
        }
    }
}

void AppendStartTag(std::string& Out, const pugi::xml_node& Node) {
    Out += '<';
    Out += Node.name();
    for (const pugi::xml_attribute& attribute : Node.attributes()) {
        Out += ' ';
        Out += attribute.name();
        Out += "=\"";
        AppendEscaped(Out, attribute.value(), true);
        Out += '"';
    }
}

bool IsText(const pugi::xml_node& Node) {
    return Node.type() == pugi::node_pcdata || Node.type() == pugi::node_cdata;
}

// A node and its content written as they stand, with no line break or indentation added: used for
// elements holding text, where added blanks would change the text.
void AppendInline(std::string& Out, const pugi::xml_node& Node) {
    switch (Node.type()) {
    case pugi::node_pcdata:
        AppendEscaped(Out, Node.value(), false);
        break;
    case pugi::node_cdata:
        Out += "<![CDATA[";
        Out += Node.value();
        Out += "]]>";
        break;
    case pugi::node_element:
        AppendStartTag(Out, Node);
        if (!Node.first_child()) {
            Out += "/>";
            break;
        }
        Out += '>';
        for (const pugi::xml_node& child : Node.children()) {
            AppendInline(Out, child);
        }
        Out += "</";
        Out += Node.name();
        Out += '>';
        break;
    default:
        // The reader keeps no other kind of node and the store creates none.
        break;
    }
}

void AppendElement(std::string& Out, const pugi::xml_node& Node, size_t Depth) {
    Out.append(Depth * IndentWidth, ' ');
    const bool holdsText = std::any_of(Node.begin(), Node.end(), IsText);
    if (!Node.first_child() || holdsText) {
        AppendInline(Out, Node);
        Out += '\n';
        return;
    }
    AppendStartTag(Out, Node);
    Out += ">\n";
    for (const pugi::xml_node& child : Node.children()) {
        AppendElement(Out, child, Depth + 1);
    }
    Out.append(Depth * IndentWidth, ' ');
    Out += "</";
    Out += Node.name();
    Out += ">\n";
}

} // namespace

bool ReadXMLFile(const std::string& FileName, pugi::xml_document& Doc, std::string& Cause) {
    std::string text;
    if (!ReadWholeFile(FileName, text, Cause)) {
        return false;
    }
    const pugi::xml_parse_result result =
        Doc.load_buffer(text.data(), text.size(), pugi::parse_default, pugi::encoding_utf8);
    if (!result) {
        Cause = FileName + " : " + Position(text, result.offset) + " : " + result.description();
        return false;
    }
    return true;
}

std::string XMLDocumentText(const pugi::xml_document& Doc) {
    std::string text = Declaration;
    AppendElement(text, Doc.document_element(), 0);
    return text;
}
