#pragma once
// A report's rich document drawn as an A4 PDF file: the layout of the preview, laid out on the page,
// with its text kept as text (a reader finds and copies it), its fonts embedded, and its title.
// Needs a GUI application object (its fonts); the offscreen platform needs no display.
#include <optional>
#include <string>
#include <vector>

#include "reports/rich_document.h"

// The bytes of the PDF file; pages follow one another as the document needs, numbered.
std::string ReportPdf(const TRichDocument& Document);

// Each of Documents as the bytes of a PDF file of its own, drawn as ReportPdf draws it. They are
// drawn in one PDF, then split, so that the fonts, which are most of what drawing a file costs, are
// built once for all of them, and each file embeds the glyphs of all. Nothing, with the cause in the
// trace, when that PDF could not be split (a writer that no longer writes the PDF the split reads).
std::optional<std::vector<std::string>> ReportPdfs(const std::vector<TRichDocument>& Documents);
