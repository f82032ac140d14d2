#pragma once
// A file name made from a text of the ledger or the client base (a client code, a country), for a
// file written in a folder the operator chose: whatever the text holds, the name stays in the folder.
#include <string>

// Text with every byte other than an ASCII letter, a digit, a blank, '-' and '\'' written %HH (two
// upper-case hexadecimal digits): no '/', no leading '.', no control byte, and two texts never give
// the same name. A client code or a country as the reference table writes it comes out as it is.
std::string SafeFileName(const std::string& Text);
