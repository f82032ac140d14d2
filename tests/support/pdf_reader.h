#pragma once
// A PDF file read back as its readers see it, through poppler's command-line tools: the text a
// search or a copy finds, laid out as on the page, and the document's information (page size,
// title, fonts).
#include <QProcess>
#include <QStringList>
#include <string>
#include <vector>

// What Program prints on standard output for Args; empty when it cannot run.
inline std::string PdfToolOutput(const QString& Program, const QStringList& Args) {
    QProcess process;
    process.start(Program, Args);
    process.waitForFinished(30000);
    const QByteArray out = process.readAllStandardOutput();
    return std::string(out.constData(), static_cast<size_t>(out.size()));
}

// pdftotext -layout: one line of text per line of the page.
inline std::string PdfText(const std::string& File) {
    return PdfToolOutput("pdftotext", {"-layout", "-enc", "UTF-8", QString::fromStdString(File), "-"});
}

// The text of one page (from 1), as PdfText lays it out.
inline std::string PdfPageText(const std::string& File, int Page) {
    const QString page = QString::number(Page);
    return PdfToolOutput(
        "pdftotext", {"-layout", "-enc", "UTF-8", "-f", page, "-l", page, QString::fromStdString(File), "-"});
}

// pdfinfo: "Title:", "Pages:", "Page size:" lines.
inline std::string PdfInfo(const std::string& File) {
    return PdfToolOutput("pdfinfo", {"-enc", "UTF-8", QString::fromStdString(File)});
}

// pdffonts: a heading of two lines, then one line per font with its "emb" column.
inline std::string PdfFonts(const std::string& File) {
    return PdfToolOutput("pdffonts", {QString::fromStdString(File)});
}

// The lines of Text that hold anything but blanks, each with its blanks runs reduced to one and
// none at the ends: the words of a line in order, wherever the layout puts them.
inline std::vector<std::string> PdfLines(const std::string& Text) {
    std::vector<std::string> lines;
    std::string line;
    const auto flush = [&] {
        if (!line.empty() && line.back() == ' ') {
            line.pop_back();
        }
        if (!line.empty()) {
            lines.push_back(line);
        }
        line.clear();
    };
    for (const char c : Text) {
        if (c == '\n' || c == '\f') {
            flush();
        } else if (c == ' ') {
            if (!line.empty() && line.back() != ' ') {
                line += ' ';
            }
        } else {
            line += c;
        }
    }
    flush();
    return lines;
}
