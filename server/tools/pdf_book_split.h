#pragma once
// Documents drawn one after another in one PDF file, a book, split into a PDF file of their own each.
// What a PDF file costs most to draw is the fonts it embeds, built once per file from every glyph it
// shows: a run of statements is drawn as one book, whose fonts are built once, then split. Each file
// holds its own pages and what they use, copied as they are (their contents, their resources, the
// fonts of the book whole), under a catalog, a page tree and an information dictionary of its own.
#include <string>
#include <string_view>
#include <vector>

struct TPdfBookPart {
    // The number of pages the document takes in the book, after those of the documents before it.
    int Pages = 0;
    // The document's title (UTF-8), as its file's information gives it.
    std::string Title;
};

// Book cut into Parts, in order: Files gets one complete PDF file per part, with its title and the
// book's other information (its creator, producer and date). False, with the cause, when Book is not
// a PDF file of the drawing's kind (one cross-reference table, one level of pages) or its pages are
// not those of the parts.
bool SplitPdfBook(std::string_view Book, const std::vector<TPdfBookPart>& Parts,
                  std::vector<std::string>& Files, std::string& Cause);
