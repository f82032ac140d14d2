#pragma once
// Writing a whole file so that a crash, a kill or a full disk leaves either the old file or the new
// one, never a mix: the text goes to a temporary file beside the target, is flushed to the disk, then
// renamed over the target, and the folder is flushed so that the rename itself survives a crash.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "lfile_identity.h"

class TFileOutput;

// Receives a text piece by piece, in order.
using TTextSink = std::function<void(std::string_view Piece)>;

// Writes as the whole content of FileName the text that Produce hands, piece by piece, to the sink it
// is given; the pieces go through one buffer, so a large text never has to be held whole in memory.
// On failure returns false, leaves FileName as it was and puts the cause (the step, the file and the
// system's reason) in Cause.
bool WriteFileAtomically(const std::string& FileName, const std::function<void(const TTextSink&)>& Produce,
                         std::string& Cause);
// The same for a text already at hand.
bool WriteFileAtomically(const std::string& FileName, const std::string& Text, std::string& Cause);

// The same for a text that may take parts of the file it replaces: Produce writes to the output,
// knowing the identity of the file being replaced (none when there is none), which is what the
// output's copies come from. Check, when given, reads the complete temporary file (Fd, open for
// reading) before it replaces the target: false stops the write as a failure, with its Cause. On
// success Written, when given, is the identity of the new file.
using TProduceOutput = std::function<void(TFileOutput& Output, const std::optional<TFileIdentity>& Replaced)>;
using TCheckWritten = std::function<bool(int Fd, std::string& Cause)>;
bool WriteFileAtomically(const std::string& FileName, const TProduceOutput& Produce, std::string& Cause,
                         std::optional<TFileIdentity>* Written = nullptr,
                         const TCheckWritten& Check = nullptr);

// Writes each text as the whole content of its file, as WriteFileAtomically does, for many small files
// of one folder at once: every temporary file is written, then all of them are flushed to the disk
// together, renamed, and the folder flushed once, so that a batch costs two flushes instead of two a
// file. Each file is whole or not replaced. On failure returns false with the cause; the files renamed
// before it stay, whole, and no temporary file is left.
bool WriteFilesAtomically(const std::vector<std::pair<std::string, std::string>>& Files, std::string& Cause);

// Writes as the whole content of FileName a copy of the file open as SourceFd, as it stands now: a file
// of its own, which no later change of the original reaches (not a link to it). The bytes are copied
// in the kernel, shared with the original where the file system can.
bool CopyFileAtomically(int SourceFd, const std::string& FileName, std::string& Cause);

// Whether FileName holds exactly the text Produce hands to its sink: it can then be left as it is.
// The text is compared piece by piece with the file as it is read, never held whole. When it holds
// it, Identity, when given, is the identity of the file compared.
bool FileHolds(const std::string& FileName, const std::function<void(const TTextSink&)>& Produce,
               TFileIdentity* Identity = nullptr);

// Test seam: called once the temporary file is complete and flushed, just before it replaces the
// target. Returning false stops the write there, as a crash at that moment would: the temporary file
// stays and the target is untouched. An empty hook removes the seam.
using TBeforeReplaceHook = std::function<bool(const std::string& TempFileName)>;
void SetBeforeReplaceHook(TBeforeReplaceHook Hook);
