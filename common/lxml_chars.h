#pragma once
// What text an XML file can carry: the ledger declares UTF-8, so a value that is not valid UTF-8, or
// that holds a character XML 1.0 forbids, would leave a file that no strict reader accepts.
#include <string>
#include <string_view>

// True when Text is valid UTF-8 (no overlong form, no surrogate, nothing above U+10FFFF) made only of
// characters XML 1.0 allows: no C0 control other than tab, line feed and carriage return, and neither
// U+FFFE nor U+FFFF.
bool IsXMLText(std::string_view Text);

// Text with each byte that does not start a well-formed character, and each character XML 1.0
// forbids, replaced by U+FFFD: text from outside made fit for the ledger and the files we write,
// showing where something was lost.
std::string ToXMLText(std::string_view Text);
