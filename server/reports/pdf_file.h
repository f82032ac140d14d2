#pragma once
// A report's document written as a PDF file, for the tools and the preview's button alike. The
// drawing itself is the program's: it needs the toolkit's text layout and fonts, which the logic
// does not link.
#include <functional>
#include <string>

#include "rich_document.h"

// Draws Document as the bytes of a PDF file.
using TPdfRenderer = std::function<std::string(const TRichDocument& Document)>;

// Writes Document, drawn by Render, as the whole content of FileName, or nothing: false, with the
// cause in the trace, and an earlier FileName left as it was.
bool WritePdfFile(const TRichDocument& Document, const TPdfRenderer& Render, const std::string& FileName);
