#pragma once
// The server's parts over a fixture ledger and client base, with the reference tables of countries,
// and a compact rendering of the report preview to compare whole reports at a glance.
#include "server/server_fixture.h"

#include "reports/rich_document.h"

class TReportFixture : public TServerFixture {
protected:
    void SetUp() override {
        TServerFixture::SetUp();
        std::filesystem::create_directories("Data");
        WriteWholeFile("Data/Pays.db", "Nom Pays\nCAMEROUN\nSENEGAL\nFRANCE\n");
        WriteWholeFile("Data/PaysFCFA.db", "Nom Pays\nCAMEROUN\nSENEGAL\n");
    }

    // Clients as the clients server sends them: code;company;contact;city;country;tel 1;tel 2;e-mail.
    void LoadClientBase(const std::vector<std::string>& Clients) {
        std::string base;
        for (const std::string& client : Clients) {
            base += (base.empty() ? "" : ";") + client;
        }
        fClients->StoreClientsDatas(base);
    }

    // One text per paragraph: "<c>", "<r>" or "<j>" for an alignment other than left, then each run
    // as "[" + b, i, u for its styles + its size + "]" + its text.
    std::vector<std::string> Preview() const {
        static const char* const alignments[] = {"", "<r>", "<c>", "<j>"};
        std::vector<std::string> lines;
        for (const TRichParagraph& paragraph : fConsole.RichMemo1.Paragraphs) {
            std::string line = alignments[paragraph.Alignment];
            for (const TRichRun& run : paragraph.Runs) {
                const TFontStyles& style = run.Font.Style;
                line += std::string("[") + (style.Bold ? "b" : "") + (style.Italic ? "i" : "") +
                        (style.Underline ? "u" : "") + std::to_string(run.Font.Size) + "]" + run.Text;
            }
            lines.push_back(line);
        }
        return lines;
    }

    // The plain text of paragraph Line of the preview.
    std::string PreviewText(size_t Line) const {
        const auto& paragraphs = fConsole.RichMemo1.Paragraphs;
        return Line < paragraphs.size() ? paragraphs[Line].Text() : "(no line " + std::to_string(Line) + ")";
    }
};
