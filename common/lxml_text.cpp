#include "lxml_text.h"

#include <algorithm>
#include <cstring>

#include "lfile_lines.h"
#include "lxml_tree_walk.h"

namespace {

const char* const Declaration = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n";
constexpr size_t IndentWidth = 2;

// The file's bytes in a buffer the reader may parse in place and keep: a ledger is held once in
// memory, not twice.
struct TFileBuffer {
    char* Data = nullptr;
    size_t Size = 0;
};

bool ReadFileBuffer(const std::string& FileName, TFileBuffer& Buffer, std::string& Cause) {
    const auto allocate = [&Buffer](size_t Size) {
        Buffer.Data = static_cast<char*>(pugi::get_memory_allocation_function()(Size));
        return Buffer.Data;
    };
    const std::optional<size_t> size = ReadWholeFile(FileName, allocate, Cause);
    if (!size) {
        if (Buffer.Data) {
            pugi::get_memory_deallocation_function()(Buffer.Data);
        }
        return false;
    }
    Buffer.Size = *size;
    return true;
}

// "ligne L, colonne C" of a byte offset of the file, 1-based, for a reader's error. The file is read
// again: the parsed buffer has been changed in place.
std::string Position(const std::string& FileName, ptrdiff_t Offset) {
    TFileBuffer buffer;
    std::string ignored;
    if (!ReadFileBuffer(FileName, buffer, ignored)) {
        return "position inconnue";
    }
    const char* begin = buffer.Data;
    const size_t end = std::min(static_cast<size_t>(std::max<ptrdiff_t>(Offset, 0)), buffer.Size);
    const size_t line = static_cast<size_t>(std::count(begin, begin + end, '\n'));
    size_t lineStart = end;
    while (lineStart > 0 && begin[lineStart - 1] != '\n') {
        --lineStart;
    }
    pugi::get_memory_deallocation_function()(buffer.Data);
    return "ligne " + std::to_string(line + 1) + ", colonne " + std::to_string(end - lineStart + 1);
}

// The first element nested deeper than MaxXMLDepth, or none.
pugi::xml_node TooDeep(const pugi::xml_document& Doc) {
    pugi::xml_node found;
    int depth = 1;
    WalkSubtree(
        Doc.document_element(),
        [&](const pugi::xml_node& Node) {
            if (Node.type() != pugi::node_element) {
                return false;
            }
            if (depth > MaxXMLDepth) {
                found = found ? found : Node;
                return false;
            }
            ++depth;
            return true;
        },
        [&](const pugi::xml_node&) { --depth; });
    return found;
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

void AppendEndTag(std::string& Out, const pugi::xml_node& Node) {
    Out += "</";
    Out += Node.name();
    Out += '>';
}

// A node and its content written as they stand, with no line break or indentation added: used for
// elements holding text, where added blanks would change the text.
void AppendInline(std::string& Out, const pugi::xml_node& Node) {
    WalkSubtree(
        Node,
        [&Out](const pugi::xml_node& Current) {
            switch (Current.type()) {
            case pugi::node_pcdata:
                AppendEscaped(Out, Current.value(), false);
                return false;
            case pugi::node_cdata:
                Out += "<![CDATA[";
                Out += Current.value();
                Out += "]]>";
                return false;
            case pugi::node_element:
                AppendStartTag(Out, Current);
                Out += Current.first_child() ? ">" : "/>";
                return static_cast<bool>(Current.first_child());
            default:
                // The reader keeps no other kind of node and the store creates none.
                return false;
            }
        },
        [&Out](const pugi::xml_node& Current) { AppendEndTag(Out, Current); });
}

bool IsWrittenInline(const pugi::xml_node& Node) {
    return !Node.first_child() || std::any_of(Node.begin(), Node.end(), IsTextNode);
}

} // namespace

bool IsTextNode(const pugi::xml_node& Node) {
    return Node.type() == pugi::node_pcdata || Node.type() == pugi::node_cdata;
}

bool ReadXMLFile(const std::string& FileName, pugi::xml_document& Doc, std::string& Cause) {
    TFileBuffer buffer;
    if (!ReadFileBuffer(FileName, buffer, Cause)) {
        return false;
    }
    const pugi::xml_parse_result result =
        Doc.load_buffer_inplace_own(buffer.Data, buffer.Size, pugi::parse_default, pugi::encoding_utf8);
    if (!result) {
        Cause = FileName + " : " + Position(FileName, result.offset) + " : " + result.description();
        return false;
    }
    if (const pugi::xml_node deep = TooDeep(Doc)) {
        Cause = FileName + " : " + Position(FileName, deep.offset_debug()) + " : plus de " +
                std::to_string(MaxXMLDepth) + " niveaux d'imbrication";
        Doc.reset();
        return false;
    }
    return true;
}

void WriteXMLDocument(const pugi::xml_document& Doc, const TTextSink& Sink) {
    Sink(Declaration);
    std::string line;
    size_t depth = 0;
    WalkSubtree(
        Doc.document_element(),
        [&](const pugi::xml_node& Node) {
            line.assign(depth * IndentWidth, ' ');
            if (IsWrittenInline(Node)) {
                AppendInline(line, Node);
                line += '\n';
                Sink(line);
                return false;
            }
            AppendStartTag(line, Node);
            line += ">\n";
            Sink(line);
            ++depth;
            return true;
        },
        [&](const pugi::xml_node& Node) {
            --depth;
            line.assign(depth * IndentWidth, ' ');
            AppendEndTag(line, Node);
            line += '\n';
            Sink(line);
        });
}

std::string XMLDocumentText(const pugi::xml_document& Doc) {
    std::string text;
    WriteXMLDocument(Doc, [&text](std::string_view Piece) { text.append(Piece); });
    return text;
}
