#pragma once
// Procedure entry and exit hooks. They have no effect: callers mark their procedures so that a
// debugging build can follow them without touching the callers.
#include <string>

class TDebugManager {
public:
    void Create(const std::string& ProgId, const std::string& DbgServIP, int DbgSrvPort);
    void DeclareBegin(const std::string& ProcName);
    void DeclareEnd(const std::string& ProcName);
};

extern TDebugManager DM;
