#include "rtf_writer.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "lutf8.h"

namespace {

constexpr char32_t ReplacementCharacter = 0xFFFD;

// A4 is 210 x 297 mm, in twentieths of a point; the PDF's margins are 22 mm (1247 twips) on every
// side. The footer's fields are filled in by whatever lays the pages out.
const char* const PageSetup =
    "\\paperw11906\\paperh16838\\margl1247\\margr1247\\margt1247\\margb1247\n"
    "{\\footer\\pard\\qr\\plain\\f0\\fs20 page {\\field{\\*\\fldinst PAGE}{\\fldrslt 1}}/"
    "{\\field{\\*\\fldinst NUMPAGES}{\\fldrslt 1}}\\par}\n";

const char* AlignmentWord(TParaAlignment Alignment) {
    switch (Alignment) {
    case paRight:
        return "\\qr";
    case paCenter:
        return "\\qc";
    case paJustify:
        return "\\qj";
    case paLeft:
        break;
    }
    return "\\ql";
}

class TRtfOut {
public:
    explicit TRtfOut(std::vector<std::string> FontNames) : fFontNames(std::move(FontNames)) {}

    void Header() {
        fRtf = "{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1{\\fonttbl";
        for (size_t i = 0; i < fFontNames.size(); ++i) {
            fRtf += "{\\f" + std::to_string(i) + "\\fnil ";
            Text(fFontNames[i]);
            fRtf += ";}";
        }
        fRtf += "}\n";
        // The page the workstations print on: A4 within the margins the PDF statements have, and
        // "page n/N" at the foot of each page, where a word processor would otherwise take US Letter
        // and number nothing.
        fRtf += PageSetup;
    }

    void Paragraph(const TRichParagraph& Paragraph) {
        Word("\\pard");
        Word(AlignmentWord(Paragraph.Alignment));
        for (const TRichRun& run : Paragraph.Runs) {
            Font(run.Font);
            Text(run.Text);
        }
        Font(Paragraph.BreakFont);
        Word("\\par");
        fRtf += '\n';
        fDelimit = false;
    }

    std::string End() { return fRtf + "}\n"; }

private:
    // Switches on and off what differs from the current character formatting; a reader starts
    // with the first font, 12 points, no style.
    void Font(const TFontParams& Params) {
        const auto index = static_cast<int>(std::find(fFontNames.begin(), fFontNames.end(), Params.Name) -
                                            fFontNames.begin());
        if (index != fFontIndex) {
            Word("\\f" + std::to_string(index));
            fFontIndex = index;
        }
        if (Params.Size * 2 != fHalfPoints) {
            fHalfPoints = Params.Size * 2;
            Word("\\fs" + std::to_string(fHalfPoints));
        }
        if (Params.Style.Bold != fStyle.Bold) {
            Word(Params.Style.Bold ? "\\b" : "\\b0");
        }
        if (Params.Style.Italic != fStyle.Italic) {
            Word(Params.Style.Italic ? "\\i" : "\\i0");
        }
        if (Params.Style.Underline != fStyle.Underline) {
            Word(Params.Style.Underline ? "\\ul" : "\\ulnone");
        }
        fStyle = Params.Style;
    }

    void Word(const std::string& ControlWord) {
        fRtf += ControlWord;
        fDelimit = true;
    }

    // A control word is ended by a blank when text follows it.
    void Plain(char C) {
        if (fDelimit) {
            fRtf += ' ';
            fDelimit = false;
        }
        fRtf += C;
    }

    // One UTF-16 unit, signed as RTF wants it, then the fallback for readers without Unicode: the
    // Latin-1 byte when there is one, else a question mark.
    void Unit(char32_t Unit, char32_t CodePoint) {
        static const char* const Hex = "0123456789abcdef";
        const uint8_t fallback =
            CodePoint >= 0xA0 && CodePoint <= 0xFF ? static_cast<uint8_t>(CodePoint) : '?';
        fRtf += "\\u" + std::to_string(static_cast<int16_t>(static_cast<uint16_t>(Unit))) + "\\'" +
                Hex[fallback >> 4] + Hex[fallback & 0xF];
        fDelimit = false;
    }

    void Text(const std::string& Text) {
        for (size_t i = 0; i < Text.size();) {
            const char c = Text[i];
            if (c == '\\' || c == '{' || c == '}') {
                Plain('\\');
                fRtf += c;
            } else if (c == '\t') {
                Word("\\tab");
            } else if (c == '\n') {
                Word("\\line");
            } else if (static_cast<uint8_t>(c) >= 0x80) {
                // A byte that does not start a well-formed sequence stands for the replacement character.
                const auto [code, length] = DecodeUtf8(Text, i).value_or(TUtf8Char{ReplacementCharacter, 1});
                if (code > 0xFFFF) {
                    Unit(0xD800 + ((code - 0x10000) >> 10), code);
                    Unit(0xDC00 + ((code - 0x10000) & 0x3FF), code);
                } else {
                    Unit(code, code);
                }
                i += length;
                continue;
            } else if (static_cast<uint8_t>(c) >= 0x20) {
                Plain(c);
            }
            // Other control characters have no place in a paragraph and are left out.
            ++i;
        }
    }

    std::vector<std::string> fFontNames;
    std::string fRtf;
    bool fDelimit = false;
    int fFontIndex = 0;
    int fHalfPoints = 24;
    TFontStyles fStyle;
};

// The default font first, then every other face in the order the document first uses it.
std::vector<std::string> FontNames(const TRichDocument& Document) {
    std::vector<std::string> names = {TRichDocument::DefaultFont().Name};
    const auto add = [&names](const std::string& Name) {
        if (std::find(names.begin(), names.end(), Name) == names.end()) {
            names.push_back(Name);
        }
    };
    for (const TRichParagraph& paragraph : Document.Paragraphs) {
        for (const TRichRun& run : paragraph.Runs) {
            add(run.Font.Name);
        }
        add(paragraph.BreakFont.Name);
    }
    return names;
}

} // namespace

std::string DocumentToRtf(const TRichDocument& Document) {
    TRtfOut out(FontNames(Document));
    out.Header();
    for (const TRichParagraph& paragraph : Document.Paragraphs) {
        out.Paragraph(paragraph);
    }
    return out.End();
}
