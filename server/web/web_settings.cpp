/*
 * Starts from the defaults and overwrites the port, address and idle time just where the settings
 * give a value, so a missing key keeps its default. The loopback test parses its text and looks no
 * name up.
 */
#include "web_settings.h"

#include <QHostAddress>

#include "lini_manager_unit.h"
#include "lstring_manager_unit.h"
#include "ltrace_unit.h"

namespace {
const char* const Section = "web";
}

TWebSettings ReadWebSettings(const TIniManager& Settings) {
    TWebSettings web;
    if (!Settings.Get(Section, "Port").empty()) {
        web.Port = PortSetting(Settings, Section, "Port");
    }
    if (const std::string address = Settings.Get(Section, "Adresse"); !address.empty()) {
        web.Adresse = address;
    }
    web.Certificat = Settings.Get(Section, "Certificat");
    web.Cle = Settings.Get(Section, "Cle");
    if (const std::string idle = Settings.Get(Section, "DureeSession"); !idle.empty()) {
        // Zero, a negative number or unreadable text must not become the idle time: the default
        // stays and a warning shows the rejected text.
        const int seconds = SM.MyStrToInt(idle);
        if (seconds > 0) {
            web.DureeSession = std::chrono::seconds(seconds);
        } else {
            M.Warning("[web] DureeSession illisible :", idle, "; 1800 secondes");
        }
    }
    return web;
}

bool IsLoopbackAddress(const std::string& Address) {
    const QHostAddress address(QString::fromStdString(Address));
    // A host name such as localhost is no numeric address: it parses to null and gives false.
    return !address.isNull() && address.isLoopback();
}
