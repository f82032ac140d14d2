#include "smtp_relay.h"

#include <algorithm>
#include <cstring>
#include <curl/curl.h>

namespace {

constexpr long ConnectTimeoutSeconds = 20;
constexpr long TransferTimeoutSeconds = 120;

// What libcurl reads the message from.
struct TUpload {
    const std::string& Text;
    size_t Sent = 0;
};

size_t ReadUpload(char* Buffer, size_t Size, size_t Count, void* Data) {
    TUpload& upload = *static_cast<TUpload*>(Data);
    const size_t length = std::min(Size * Count, upload.Text.size() - upload.Sent);
    std::memcpy(Buffer, upload.Text.data() + upload.Sent, length);
    upload.Sent += length;
    return length;
}

// Keeps the relay's refusals only (never what we send, which holds the credentials): its last
// reply of class 4 or 5 is its word on a message it did not take; what it says after (its goodbye)
// tells nothing.
int KeepRefusals(CURL*, curl_infotype Type, char* Data, size_t Size, void* Words) {
    if (Type == CURLINFO_HEADER_IN && Size > 0 && (Data[0] == '4' || Data[0] == '5')) {
        std::string line(Data, Size);
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) {
            line.pop_back();
        }
        *static_cast<std::string*>(Words) = line;
    }
    return 0;
}

} // namespace

struct TSmtpRelay::TCurl {
    TCurl() : Handle(curl_easy_init()) {}
    ~TCurl() {
        if (Handle != nullptr) {
            curl_easy_cleanup(Handle);
        }
    }
    CURL* Handle;
};

TSmtpRelay::TSmtpRelay(TSmtpSettings Settings, std::string Password)
    : fSettings(std::move(Settings)), fPassword(std::move(Password)), fCurl(std::make_unique<TCurl>()) {}

TSmtpRelay::~TSmtpRelay() = default;

TRelayAnswer TSmtpRelay::Send(const std::string& From, const std::string& To, const std::string& Message) {
    CURL* curl = fCurl->Handle;
    if (curl == nullptr) {
        return {.Accepted = false, .Words = "libcurl indisponible"};
    }
    // Each message on its own settings; the connection to the relay is kept from one to the next.
    curl_easy_reset(curl);
    const std::string url = "smtp://" + fSettings.Serveur + ":" + std::to_string(fSettings.Port);
    const std::string from = "<" + From + ">";
    curl_slist* recipients = curl_slist_append(nullptr, ("<" + To + ">").c_str());
    TUpload upload{.Text = Message};
    std::string refusal;
    char error[CURL_ERROR_SIZE] = "";
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "smtp");
    curl_easy_setopt(curl, CURLOPT_USE_SSL, fSettings.StartTls ? CURLUSESSL_ALL : CURLUSESSL_NONE);
    if (!fSettings.Utilisateur.empty()) {
        curl_easy_setopt(curl, CURLOPT_USERNAME, fSettings.Utilisateur.c_str());
        curl_easy_setopt(curl, CURLOPT_PASSWORD, fPassword.c_str());
    }
    curl_easy_setopt(curl, CURLOPT_MAIL_FROM, from.c_str());
    curl_easy_setopt(curl, CURLOPT_MAIL_RCPT, recipients);
    curl_easy_setopt(curl, CURLOPT_READFUNCTION, ReadUpload);
    curl_easy_setopt(curl, CURLOPT_READDATA, &upload);
    curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(curl, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(Message.size()));
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, ConnectTimeoutSeconds);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, TransferTimeoutSeconds);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, error);
    // Verbose only to hear the relay's replies through KeepRefusals, which writes nothing anywhere.
    curl_easy_setopt(curl, CURLOPT_VERBOSE, 1L);
    curl_easy_setopt(curl, CURLOPT_DEBUGFUNCTION, KeepRefusals);
    curl_easy_setopt(curl, CURLOPT_DEBUGDATA, &refusal);
    const CURLcode result = curl_easy_perform(curl);
    curl_slist_free_all(recipients);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, nullptr);
    if (result == CURLE_OK) {
        return {.Accepted = true, .Words = ""};
    }
    return {.Accepted = false,
            .Words = !refusal.empty() ? refusal : (*error != '\0' ? error : curl_easy_strerror(result))};
}
