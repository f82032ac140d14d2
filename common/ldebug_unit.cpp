/*
 * Defines the shared DM object and its hooks, whose bodies are empty.
 */
#include "ldebug_unit.h"

TDebugManager DM;

void TDebugManager::Create(const std::string&, const std::string&, int) {}
void TDebugManager::DeclareBegin(const std::string&) {}
void TDebugManager::DeclareEnd(const std::string&) {}
