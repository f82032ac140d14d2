#include "lxml_text.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>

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

// What a character of a text or an attribute value is written as: nothing when it is written as it
// stands, else its escape. A carriage return is written as a reference because the reader turns a
// raw one into a line feed; in an attribute the reader also turns raw line feeds and tabs into blanks.
// The end of the text has an entry too, so that the scan for the next escape stops there.
struct TEscapes {
    std::array<std::string_view, 256> Replacement{};
    std::array<bool, 256> Stops{};

    explicit TEscapes(bool InAttribute) {
        Set('&', "&amp;");
        Set('<', "&lt;");
        Set('>', "&gt;");
        Set('\r', "&#13;");
        if (InAttribute) {
            Set('"', "&quot;");
            Set('\n', "&#10;");
            Set('\t', "&#9;");
        }
        Stops[0] = true;
    }
    void Set(char C, std::string_view Escape) {
        Replacement[static_cast<unsigned char>(C)] = Escape;
        Stops[static_cast<unsigned char>(C)] = true;
    }
};

const TEscapes TextEscapes(false);
const TEscapes AttributeEscapes(true);

bool HoldsText(const pugi::xml_node& Node) {
    for (pugi::xml_node child = Node.first_child(); child; child = child.next_sibling()) {
        if (IsTextNode(child)) {
            return true;
        }
    }
    return false;
}

// The reader lays the nodes out in memory in document order, so what lies a page past the node
// being written is what the walk reaches next: asking for it early hides the memory's latency, which
// is most of the time of a walk over a large ledger. Only a hint: an address past the tree's memory
// is never read.
void FetchAhead(const pugi::xml_node& Node) {
    constexpr uintptr_t Distance = 4096;
    __builtin_prefetch(
        reinterpret_cast<const void*>(reinterpret_cast<uintptr_t>(Node.internal_object()) + Distance));
}

// The whole text goes through one buffer handed to the sink in large pieces: a ledger has millions
// of lines, and a call of the sink per line costs more than writing the line.
class TXMLWriter {
public:
    explicit TXMLWriter(const TTextSink& Sink) : fSink(Sink) { fOut.reserve(PieceSize + PieceSize / 4); }
    TXMLWriter(const TXMLWriter&) = delete;
    TXMLWriter& operator=(const TXMLWriter&) = delete;

    void Write(std::string_view Text) { fOut.append(Text); }
    void Write(char C) { fOut += C; }
    void Indent(size_t Depth) { fOut.append(Depth * IndentWidth, ' '); }
    // Ends a line; the piece goes to the sink once it is large enough.
    void EndLine() {
        fOut += '\n';
        if (fOut.size() >= PieceSize) {
            Flush();
        }
    }
    void Flush() {
        if (!fOut.empty()) {
            fSink(fOut);
            fHanded += fOut.size();
            fOut.clear();
        }
    }
    // How much was written so far, Skipped included.
    uint64_t Position() const { return fHanded + fOut.size(); }
    // Text put in the output by other means, once everything before it was flushed.
    void Skipped(uint64_t Length) { fHanded += Length; }

    void WriteEscaped(const char* Text, const TEscapes& Escapes) {
        const char* p = Text;
        while (true) {
            const char* run = p;
            while (!Escapes.Stops[static_cast<unsigned char>(*p)]) {
                ++p;
            }
            fOut.append(run, static_cast<size_t>(p - run));
            if (*p == '\0') {
                return;
            }
            fOut.append(Escapes.Replacement[static_cast<unsigned char>(*p)]);
            ++p;
        }
    }

    // The reader drops a text made only of blanks as if it were indentation, so such a text is
    // written with character references, which the reader keeps.
    void WriteText(const char* Text) {
        const char* p = Text;
        while (IsBlank(*p)) {
            ++p;
        }
        if (p == Text || *p != '\0') {
            WriteEscaped(Text, TextEscapes);
            return;
        }
        for (p = Text; *p; ++p) {
            Write("&#");
            Write(std::to_string(static_cast<int>(*p)));
            Write(';');
        }
    }

    void WriteStartTag(std::string_view Name, const pugi::xml_node& Node) {
        Write('<');
        Write(Name);
        for (pugi::xml_attribute attribute = Node.first_attribute(); attribute;
             attribute = attribute.next_attribute()) {
            Write(' ');
            Write(attribute.name());
            Write("=\"");
            WriteEscaped(attribute.value(), AttributeEscapes);
            Write('"');
        }
    }

    void WriteEndTag(std::string_view Name) {
        Write("</");
        Write(Name);
        Write('>');
    }

    // Writes an element that goes whole on one line, that is an empty one or one holding text, and
    // answers true; answers false, writing nothing, when its children go on lines of their own.
    bool WriteOneLineElement(const pugi::xml_node& Node) {
        const pugi::xml_node child = Node.first_child();
        if (!child) {
            WriteStartTag(Node.name(), Node);
            Write("/>");
            return true;
        }
        // Most elements of a ledger hold one plain text: they take the short way.
        if (child.type() == pugi::node_pcdata && !child.next_sibling()) {
            const std::string_view name = Node.name();
            WriteStartTag(name, Node);
            Write('>');
            WriteText(child.value());
            WriteEndTag(name);
            return true;
        }
        if (!HoldsText(Node)) {
            return false;
        }
        WriteInline(Node);
        return true;
    }

    // A node and its content written as they stand, with no line break or indentation added: used
    // for elements holding text, where added blanks would change the text.
    void WriteInline(const pugi::xml_node& Node) {
        WalkSubtree(
            Node,
            [this](const pugi::xml_node& Current) {
                switch (Current.type()) {
                case pugi::node_pcdata:
                    WriteText(Current.value());
                    return false;
                case pugi::node_cdata:
                    Write("<![CDATA[");
                    Write(Current.value());
                    Write("]]>");
                    return false;
                case pugi::node_element: {
                    WriteStartTag(Current.name(), Current);
                    const bool parent = static_cast<bool>(Current.first_child());
                    Write(parent ? ">" : "/>");
                    return parent;
                }
                default:
                    // The reader keeps no other kind of node and the store creates none.
                    return false;
                }
            },
            [this](const pugi::xml_node& Current) { WriteEndTag(Current.name()); });
    }

private:
    static constexpr size_t PieceSize = 1 << 20;

    const TTextSink& fSink;
    std::string fOut;
    uint64_t fHanded = 0;
};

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

void WriteXMLDocument(const pugi::xml_document& Doc, const TTextSink& Sink, TXMLTextUnits* Units) {
    TXMLWriter writer(Sink);
    writer.Write(Declaration);
    size_t depth = 0;
    const size_t unitDepth = Units ? Units->Depth() : std::numeric_limits<size_t>::max();
    uint64_t unitStart = 0;
    const auto placed = [&](const pugi::xml_node& Node) {
        Units->Placed(Node, {unitStart, writer.Position() - unitStart});
    };
    WalkSubtree(
        Doc.document_element(),
        [&](const pugi::xml_node& Node) {
            FetchAhead(Node);
            if (depth == unitDepth) {
                unitStart = writer.Position();
                if (const TTextRange* recorded = Units->Recorded(Node)) {
                    writer.Flush();
                    Units->Copy(*recorded);
                    writer.Skipped(recorded->Length);
                    placed(Node);
                    return false;
                }
            }
            writer.Indent(depth);
            if (writer.WriteOneLineElement(Node)) {
                writer.EndLine();
                if (depth == unitDepth) {
                    placed(Node);
                }
                return false;
            }
            writer.WriteStartTag(Node.name(), Node);
            writer.Write('>');
            writer.EndLine();
            ++depth;
            return true;
        },
        [&](const pugi::xml_node& Node) {
            --depth;
            writer.Indent(depth);
            writer.WriteEndTag(Node.name());
            writer.EndLine();
            if (depth == unitDepth) {
                placed(Node);
            }
        });
    writer.Flush();
}

std::string XMLDocumentText(const pugi::xml_document& Doc) {
    std::string text;
    WriteXMLDocument(Doc, [&text](std::string_view Piece) { text.append(Piece); });
    return text;
}
