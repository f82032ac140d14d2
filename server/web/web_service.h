#pragma once
// The web service as the server runs it: the accounts, the sessions, the JSON API over the
// dispatcher, and the HTTP listener, started from [web] of the settings.
#include <memory>
#include <vector>

#include "http_service.h"
#include "request_dispatcher.h"
#include "user_accounts.h"
#include "web_api.h"
#include "web_sessions.h"

class TWebService {
public:
    TWebService(const TWebSettings& Settings, TRequestDispatcher& Dispatcher,
                const std::vector<TCommand>& Commands);
    ~TWebService();
    TWebService(const TWebService&) = delete;
    TWebService& operator=(const TWebService&) = delete;

    // Listens; false, with the cause in the trace, when it cannot.
    bool Start(const TWebSettings& Settings);
    uint16_t Port() const { return fHttp.Port(); }

private:
    TRequestDispatcher& fDispatcher;
    TUserAccounts fAccounts;
    TWebSessions fSessions;
    TWebApi fApi;
    THttpService fHttp;
};

// The web service [web] asks for, listening; none when Port is 0 or it could not start (the trace
// says why, and the server goes on serving the workstations).
std::unique_ptr<TWebService> StartWebService(const TWebSettings& Settings, TRequestDispatcher& Dispatcher,
                                             const std::vector<TCommand>& Commands);
