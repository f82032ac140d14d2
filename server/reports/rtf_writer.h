#pragma once
// The one RTF writer: a rich-text document written as a plain RTF 1.x document that word
// processors open as the preview shows it. Every report's reply goes through it.
#include <string>

#include "rich_document.h"

// A font table (the default font first), then one paragraph per document paragraph with its
// alignment; bold, italic, underline, face and size switched on and off per run. Text outside ASCII
// is written as Unicode code units with a plain fallback, so any reader gets it back.
std::string DocumentToRtf(const TRichDocument& Document);
