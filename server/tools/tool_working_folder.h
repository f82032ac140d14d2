#pragma once
// What a tool asks of the folder it runs in: the server's working folder, with its ./Data; and, for a
// tool that writes there, to run as the folder's owner, so that the ledger and the backups it writes
// stay readable by the service that runs as that owner.
#include <iosfwd>
#include <string>
#include <vector>

// Where the service's working folder lies, for the messages that say where to run a tool.
constexpr const char* ServiceWorkingFolder = "/var/lib/kestrune";

// False, with the reason on Err, when the current folder has no ./Data: the tool would find nothing
// there, or write where no server reads. Tool names the tool in the message.
bool InWorkingFolder(const std::string& Tool, std::ostream& Err);

// Run by root where ./Data belongs to another user, the process becomes that user (its groups
// included) and says so on Err; when it cannot, it answers false with the command to run instead.
// Anyone else, or root in a folder of root's, goes on as they are. Args are the tool's arguments.
bool RunAsWorkingFolderOwner(const std::vector<std::string>& Args, std::ostream& Err);
