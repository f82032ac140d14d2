#pragma once
// The JSON API of the web service (/api/...): sign-in and sessions, then every call that reads or
// changes the ledger asked of the command table through the dispatcher, under the signed-in user's
// name, exactly as a workstation's request is served. No call touches the store.
#include <string>
#include <vector>

#include "change_feed.h"
#include "http_service.h"
#include "request_dispatcher.h"
#include "user_accounts.h"
#include "web_sessions.h"

class TWebApi {
public:
    static constexpr const char* SessionCookie = "kestrune_session";

    TWebApi(TRequestDispatcher& Dispatcher, const std::vector<TCommand>& Commands, TUserAccounts& Accounts,
            TWebSessions& Sessions);

    // Secure: the service speaks HTTPS, and the cookie is sent over it only.
    void SetSecure(bool Secure) { fSecure = Secure; }
    void Handle(const THttpCall& Call, const TRespond& Respond);
    // The clients changed, as the pages follow them (GET /api/changements).
    TChangeFeed& Changes() { return fChanges; }

private:
    struct TRoute;
    static const std::vector<TRoute>& Routes();
    // The signed-in user a call is made for.
    struct TCaller {
        std::string Name;
        TUserRole Role;
        uint16_t Serial;
    };
    using TThen = std::function<void(const TAnswer& Answer)>;

    void SignIn(const THttpCall& Call, const TRespond& Respond);
    void SignedIn(const TUserAccount& Account, const std::string& Address, const TRespond& Respond);
    void SignOut(const THttpCall& Call, const TRespond& Respond);
    // The session of the call's cookie, or none after answering why.
    const TWebSession* SessionOf(const THttpCall& Call, const TRespond& Respond, bool MarkUsed = true);
    void FollowChanges(const THttpCall& Call, const TRespond& Respond);

    // Asks the command table for the caller; Then gets the answer. False, with nothing asked, when
    // the command's own check refuses the message.
    bool Ask(const TCaller& Caller, const std::string& Id, const std::string& Msg, TThen Then);
    // Asks Id with each message in turn, then gives the replies in their order.
    void AskEach(const TCaller& Caller, const std::string& Id, std::vector<std::string> Msgs,
                 std::function<void(std::vector<std::string> Replies)> Then);

    void GetClients(const TCaller& Caller, const TRespond& Respond);
    void GetClient(const TCaller& Caller, const std::string& Code, const TRespond& Respond);
    void GetPaiements(const TCaller& Caller, const std::string& Facture, const TRespond& Respond, int Status);
    // Every invoice's payments of a client in one answer: a page with hundreds of invoices asks once.
    void GetClientPaiements(const TCaller& Caller, const std::string& Code, const TRespond& Respond);
    void PostPaiement(const TCaller& Caller, const THttpCall& Call, const TRespond& Respond);
    void PutNote(const TCaller& Caller, const std::string& Code, const THttpCall& Call,
                 const TRespond& Respond);
    void GetReleve(const TCaller& Caller, const std::string& File, const TRespond& Respond);
    // The client's statement as a PDF file, shown in the browser.
    void GetPdf(const TCaller& Caller, const std::string& Code, const TRespond& Respond);
    // A command whose reply is an RTF document, given as the file Name.
    void GetRtf(const TCaller& Caller, const std::string& Id, const std::string& Msg, const std::string& Name,
                const TRespond& Respond);
    // A read whose reply becomes the JSON ToJson makes of it; 400 when the command refuses Msg.
    void GetJson(const TCaller& Caller, const std::string& Id, const std::string& Msg,
                 std::function<std::string(const std::string& Reply)> ToJson, const TRespond& Respond);
    void PostFacture(const TCaller& Caller, const THttpCall& Call, const TRespond& Respond);
    void DeleteFacture(const TCaller& Caller, const std::string& Facture, const TRespond& Respond);
    void DeletePaiement(const TCaller& Caller, const std::string& Facture, const std::string& Index,
                        const TRespond& Respond);
    void GetBalanceAgee(const TCaller& Caller, const THttpCall& Call, const TRespond& Respond);
    // Asks for the invoice's holder first: 404 when no client holds it, 409 when several do.
    void WithFacture(const TCaller& Caller, const std::string& Facture, const TRespond& Respond,
                     std::function<void(const std::string& Client)> Then);

    TRequestDispatcher& fDispatcher;
    const std::vector<TCommand>& fCommands;
    TUserAccounts& fAccounts;
    TWebSessions& fSessions;
    bool fSecure = false;
    TChangeFeed fChanges;
    // Sign-ins whose password is being checked: each holds a thread and 64 MB for a tenth of a second.
    int fChecking = 0;
};
