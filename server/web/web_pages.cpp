#include "web_pages.h"

#include <QFile>
#include <algorithm>

namespace {

// Only the program's own files, loaded from this server; no inline script or style, no frame.
const char* const PagePolicy =
    "default-src 'none'; script-src 'self'; style-src 'self'; img-src 'self' data:; connect-src 'self'; "
    "frame-ancestors 'none'; base-uri 'none'; form-action 'none'";

const char* ContentType(const std::string& Name) {
    static const std::pair<const char*, const char*> Types[] = {
        {".html", "text/html; charset=utf-8"},
        {".js", "text/javascript; charset=utf-8"},
        {".css", "text/css; charset=utf-8"},
        {".svg", "image/svg+xml"},
    };
    for (const auto& [extension, type] : Types) {
        if (Name.ends_with(extension)) {
            return type;
        }
    }
    return nullptr;
}

// A file name of the pages: lower-case letters, digits, '-' and one '.' before its extension; nothing
// that could climb out of the pages' folder.
bool IsPageFileName(const std::string& Name) {
    return !Name.empty() && Name.size() <= 64 && std::count(Name.begin(), Name.end(), '.') == 1 &&
           std::all_of(Name.begin(), Name.end(), [](char C) {
               return (C >= 'a' && C <= 'z') || (C >= '0' && C <= '9') || C == '-' || C == '.';
           });
}

} // namespace

bool ServePage(const THttpCall& Call, const TRespond& Respond) {
    std::string name;
    if (Call.Path == "/") {
        name = "index.html";
    } else if (Call.Path == "/favicon.ico") {
        // Asked for by the browser itself on any page it shows, the PDF statement's included.
        name = "icone.svg";
    } else if (Call.Path.starts_with("/app/")) {
        name = Call.Path.substr(5);
    } else {
        return false;
    }
    const char* type = ContentType(name);
    QFile file(QString::fromStdString(":/web/" + name));
    if (!IsPageFileName(name) || type == nullptr || !file.open(QIODevice::ReadOnly)) {
        Respond(ErrorAnswer(404, "page inconnue"));
        return true;
    }
    if (Call.Method != "GET") {
        Respond(MethodNotAllowed("GET"));
        return true;
    }
    const QByteArray bytes = file.readAll();
    THttpAnswer answer{.Status = 200, .Body = bytes.toStdString(), .ContentType = type, .Headers = {}};
    answer.Headers.emplace_back("Content-Security-Policy", PagePolicy);
    Respond(answer);
    return true;
}
