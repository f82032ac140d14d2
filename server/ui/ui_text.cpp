/*
 * Converts UTF-8 byte strings to Qt strings, singly, escaped for charts, or joined into one text.
 */
#include "ui_text.h"

#include <QStringList>

#include "lprintable_line.h"

QString ToQString(const std::string& Text) {
    // The length is passed along, so a zero byte does not cut the text short.
    return QString::fromUtf8(Text.data(), static_cast<qsizetype>(Text.size()));
}

QString ChartText(const std::string& Text) {
    return ToQString(PrintableLine(Text)).toHtmlEscaped();
}

QString JoinLines(const std::vector<std::string>& Lines) {
    QStringList list;
    list.reserve(static_cast<qsizetype>(Lines.size()));
    for (const std::string& line : Lines) {
        list.append(ToQString(line));
    }
    return list.join('\n');
}
