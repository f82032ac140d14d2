#pragma once
// Text files read and written whole as lists of lines, the way the settings file and the text tables
// are read and the logs are written.
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// True for an existing file; a folder of that name does not count.
bool FileExists(const std::string& FileName);
// Carriage return + line feed, line feed or carriage return end a line; a line end at the very end
// of the text adds no empty line.
std::vector<std::string> SplitLines(const std::string& Text);
// Reads the whole file into the memory that Allocate gives for the file's size (at least 1 byte is
// asked), so that the caller decides where the bytes live. The count of bytes read, or nothing with
// the cause ("<file> : <system message>") when the file cannot be read or Allocate gives null; either
// way what Allocate gave is the caller's to free.
std::optional<size_t> ReadWholeFile(const std::string& FileName, const std::function<char*(size_t)>& Allocate,
                                    std::string& Cause);
// The lines of the file; none when it cannot be read.
std::vector<std::string> ReadFileLines(const std::string& FileName);
// Replaces the file with the lines, each ended by a line feed; false when it could not be written.
bool WriteFileLines(const std::string& FileName, const std::vector<std::string>& Lines);
