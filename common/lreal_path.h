#pragma once
// The file a name leads to once every symbolic link on the way is followed, so that a file reached
// through a link is replaced where the link leads, and locked there.
#include <string>

// The real path of FileName; FileName itself when it leads to no file.
std::string RealPath(const std::string& FileName);
// The folder holding FileName's real path.
std::string RealFolderOf(const std::string& FileName);
