#pragma once
// Sending a whole message through the office's mail relay, with libcurl's SMTP: STARTTLS required
// (with the relay's certificate checked) unless the settings allow a plain relay on this machine,
// authentication when a user is set. The relay's own words are kept for the operator; what we send
// is never traced, so the password cannot reach a log.
#include <memory>
#include <string>

#include "smtp_settings.h"

struct TRelayAnswer {
    // The relay accepted the message for delivery.
    bool Accepted = false;
    // Why not: the relay's last reply, or what kept us from reaching it.
    std::string Words;
};

class TSmtpRelay {
public:
    // Password is used only when Settings name a user.
    TSmtpRelay(TSmtpSettings Settings, std::string Password);
    ~TSmtpRelay();
    TSmtpRelay(const TSmtpRelay&) = delete;
    TSmtpRelay& operator=(const TSmtpRelay&) = delete;

    // Sends Message (RFC 5322, CRLF) from From to To, both checked addresses.
    TRelayAnswer Send(const std::string& From, const std::string& To, const std::string& Message);

private:
    struct TCurl;
    TSmtpSettings fSettings;
    std::string fPassword;
    std::unique_ptr<TCurl> fCurl;
};
