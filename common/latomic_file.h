#pragma once
// Writing a whole file so that a crash, a kill or a full disk leaves either the old file or the new
// one, never a mix: the text goes to a temporary file beside the target, is flushed to the disk, then
// renamed over the target, and the folder is flushed so that the rename itself survives a crash.
#include <functional>
#include <string>

// Writes Text as the whole content of FileName. On failure returns false, leaves FileName as it was
// and puts the cause (the step, the file and the system's reason) in Cause.
bool WriteFileAtomically(const std::string& FileName, const std::string& Text, std::string& Cause);

// Test seam: called once the temporary file is complete and flushed, just before it replaces the
// target. Returning false stops the write there, as a crash at that moment would: the temporary file
// stays and the target is untouched. An empty hook removes the seam.
using TBeforeReplaceHook = std::function<bool(const std::string& TempFileName)>;
void SetBeforeReplaceHook(TBeforeReplaceHook Hook);
