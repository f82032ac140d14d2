#pragma once
// A report's rich document drawn as an A4 PDF file: the layout of the preview, laid out on the page,
// with its text kept as text (a reader finds and copies it), its fonts embedded, and its title.
// Needs a GUI application object (its fonts); the offscreen platform needs no display.
#include <string>

#include "reports/rich_document.h"

// The bytes of the PDF file; pages follow one another as the document needs, numbered.
std::string ReportPdf(const TRichDocument& Document);
