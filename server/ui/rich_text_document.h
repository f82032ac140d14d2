#pragma once
// A report's rich document as a Qt text document, for the preview and the PDF alike: paragraph by
// paragraph and run by run, with the faces, sizes, styles and alignments it holds.
#include <string>

#include "reports/rich_document.h"

class QSizeF;
class QString;
class QTextDocument;

// The text of a run as the document shows it. A tab is the report's own layout and stays one; what
// else a run holds may come from the ledger or the client base, and is made printable as the logs
// write it (a line break as "\n"): it never starts a line or a paragraph of its own.
QString RunText(const std::string& Text);

// The resolution, in dots per inch, a text document is laid out in before it is given a device: the
// screen's, as the toolkit takes it. Lengths set on the document are in these dots.
QSizeF LayoutDpi();

// Replaces Into's content with Document. Tab stops are every half inch, as in a word processor
// reading the RTF reply, but for the columns of a paragraph, drawn as tabs to their own stops.
void WriteRichDocument(const TRichDocument& Document, QTextDocument& Into);
