#pragma once
// Text from outside (a request, the ledger, the client base) written into a line of our own: a log
// line, a trace line, a line of a tool's output, a cell of a table. Whatever the text holds, it
// stays inside that one line and cannot steer the terminal or the viewer that shows it.
#include <string>
#include <string_view>

// Text as one line of valid UTF-8 made of characters that show as themselves: line feed, carriage
// return and tab are written \n, \r and \t; the other C0 controls and DEL \xHH (\x1b for ESC); the C1
// controls, the line and paragraph separators U+2028 and U+2029, the bidirectional embeddings,
// overrides and isolates, and the non-characters U+FFFE and U+FFFF \uHHHH; each byte that does not
// start a well-formed character becomes U+FFFD. Backslashes stay as they are, so a text already made
// printable comes out unchanged. What comes out is also text that XML 1.0 can carry.
std::string PrintableLine(std::string_view Text);
