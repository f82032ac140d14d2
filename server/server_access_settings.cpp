/*
 * Turns one settings section into a TServerAccess: the address to listen on, then the filter of
 * the workstations answered. Each value is checked before it is stored, and the first malformed
 * one raises EStartupError, so the caller never receives a half-read result.
 */
#include "server_access_settings.h"

#include "kestrune_server_unit.h"
#include "lini_manager_unit.h"

TServerAccess ReadServerAccess(const TIniManager& Settings, const std::string& Section) {
    TServerAccess access;
    const std::string listen = Settings.Get(Section, "ComptaServerIP");
    if (!listen.empty()) {
        if (!ParseIPv4(listen)) {
            throw EStartupError(std::string(TKestrune_Form::SettingsFileName) + " : [" + Section +
                                "] ComptaServerIP : '" + listen + "' n'est pas une adresse IPv4");
        }
        access.ListenAddress = listen;
    }
    // Filled by Parse with the entry it rejects, so that the message quotes that entry alone.
    std::string badEntry;
    std::optional<TSenderFilter> workstations =
        TSenderFilter::Parse(Settings.Get(Section, "PostesAutorises"), &badEntry);
    if (!workstations) {
        throw EStartupError(std::string(TKestrune_Form::SettingsFileName) + " : [" + Section +
                            "] PostesAutorises : entree invalide '" + badEntry +
                            "' (adresses IPv4 et plages CIDR separees par des virgules)");
    }
    access.Workstations = std::move(*workstations);
    return access;
}
