#pragma once
// The commands the accounting workstations send, in the order they are tried.
#include <vector>

#include "request_dispatcher.h"

class TClientBase;
class TClientNotes;
class TDebts;

// The parts of the server the commands call into.
struct TCommandParts {
    TClientBase& Clients;
    TDebts& Debts;
    TClientNotes& Notes;
};

std::vector<TCommand> BuildCommandTable(TCommandParts Parts);
