#pragma once
// Byte strings of the logic turned into the texts the widgets show (UTF-8).
#include <QString>
#include <string>
#include <vector>

QString ToQString(const std::string& Text);
// Qt Charts reads its titles, axis titles and legends as rich text, and the SVG writer passes on
// characters XML cannot carry: a text shown there is made one printable line, then escaped, so that
// it shows as it is and no markup of its own is ever drawn.
QString ChartText(const std::string& Text);
QString JoinLines(const std::vector<std::string>& Lines);
