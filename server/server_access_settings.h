#pragma once
// Where the server listens and which workstations it answers, from section [general] of the
// settings: ComptaServerIP (absent: every interface) and PostesAutorises (absent or empty: every
// sender).
#include <string>

#include "lcommunicator_unit.h"

class TIniManager;

// Raises EStartupError naming the key and the entry when either value is malformed: a typo must
// stop the start-up, never leave the server open to more than the operator wrote.
TServerAccess ReadServerAccess(const TIniManager& Settings, const std::string& Section);
