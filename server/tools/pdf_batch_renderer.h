#pragma once
// The statements' PDF drawing as the tools get it from the program, which links the toolkit's text
// layout and fonts: many documents at a time, so that what they have in common (their fonts) is
// built once for all of them.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "reports/rich_document.h"

// Draws each of Documents as the bytes of a PDF file of its own, in order; nothing, with the cause in
// the trace, when they could not be drawn.
using TPdfBatchRenderer =
    std::function<std::optional<std::vector<std::string>>(const std::vector<TRichDocument>& Documents)>;
