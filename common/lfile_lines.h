#pragma once
// Text files read whole as lists of lines, the way the settings file and the text tables are read.
#include <string>
#include <vector>

// True for an existing file; a folder of that name does not count.
bool FileExists(const std::string& FileName);
// Carriage return + line feed, line feed or carriage return end a line; a line end at the very end
// of the text adds no empty line.
std::vector<std::string> SplitLines(const std::string& Text);
// The lines of the file; none when it cannot be read.
std::vector<std::string> ReadFileLines(const std::string& FileName);
