#include "ui_text.h"

#include <QStringList>

QString ToQString(const std::string& Text) {
    return QString::fromUtf8(Text.data(), static_cast<qsizetype>(Text.size()));
}

QString JoinLines(const std::vector<std::string>& Lines) {
    QStringList list;
    list.reserve(static_cast<qsizetype>(Lines.size()));
    for (const std::string& line : Lines) {
        list.append(ToQString(line));
    }
    return list.join('\n');
}
