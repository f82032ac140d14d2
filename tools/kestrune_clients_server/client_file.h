#pragma once
// The client file of the clients server: a text table (line 1 the column names, then one client per
// line, values separated by ';') whose eight columns are, in this order, the client code, the
// company, the address or contact, the city, the country, telephone 1, telephone 2 and the e-mail.
// The column names are free; their count is not.
#include <string>

constexpr int ClientFileColumnCount = 8;

// The base as the server asks for it: every client's eight values joined by ';', in file order.
// Rows without a client code (blank lines) are left out: nothing could find them. Error is set,
// and the rest left empty, when the file is missing or does not have eight columns.
struct TClientFile {
    std::string Base;
    int ClientCount = 0;
    std::string Error;
};
TClientFile ReadClientFile(const std::string& FileName);
