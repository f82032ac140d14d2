#pragma once
// Byte strings of the logic turned into the texts the widgets show (UTF-8).
#include <QString>
#include <string>
#include <vector>

QString ToQString(const std::string& Text);
QString JoinLines(const std::vector<std::string>& Lines);
