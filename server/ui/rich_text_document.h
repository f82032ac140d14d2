#pragma once
// A report's rich document as a Qt text document, for the preview and the PDF alike: paragraph by
// paragraph and run by run, with the faces, sizes, styles and alignments it holds.
#include <string>

#include "reports/rich_document.h"

class QString;
class QTextDocument;

// The text of a run as the document shows it. A tab is the report's own layout and stays one; what
// else a run holds may come from the ledger or the client base, and is made printable as the logs
// write it (a line break as "\n"): it never starts a line or a paragraph of its own.
QString RunText(const std::string& Text);

// Replaces Into's content with Document. Tab stops are every half inch, as in a word processor
// reading the RTF reply.
void WriteRichDocument(const TRichDocument& Document, QTextDocument& Into);
