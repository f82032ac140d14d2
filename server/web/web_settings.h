#pragma once
// Section [web] of the settings: where the web service listens and how. Port 0, or no section at
// all (a settings file from before the service), is no web service: an upgrade opens nothing.
#include <chrono>
#include <cstdint>
#include <string>

class TIniManager;

struct TWebSettings {
    uint16_t Port = 0;
    std::string Adresse = "127.0.0.1";
    // PEM files; with both, the service speaks HTTPS only.
    std::string Certificat;
    std::string Cle;
    // A session unused this long is closed.
    std::chrono::seconds DureeSession{1800};
};

TWebSettings ReadWebSettings(const TIniManager& Settings);

// Whether Address is one of this machine's loopback addresses, the only ones served without TLS.
bool IsLoopbackAddress(const std::string& Address);
