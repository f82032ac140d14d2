/*
 * Turns the browsers' /api calls into ledger commands and the commands' replies into JSON, RTF or
 * PDF answers. Handle finds the route, then checks the session, the CSRF token and the role before
 * the route's method runs. That method submits its commands through Ask and answers from a
 * callback; longer calls chain several callbacks, which hold copies of the request's data because
 * they may run after Handle has returned. Sign-in, sign-out and the watch for changes stay outside
 * the route table, since their session rules differ. A call has to end in one Respond, so a helper
 * that returns nothing has already answered.
 */
#include "web_api.h"

#include <QFutureWatcher>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtConcurrent/QtConcurrentRun>
#include <charconv>
#include <memory>

#include "json_text.h"
#include "lstring_manager_unit.h"
#include "ltrace_unit.h"
#include "lutf8.h"
#include "password_hash.h"
#include "web_replies.h"

namespace {

// Answers of the calls, in the users' language.
const char* const NotSignedIn = "session absente ou expiree : connectez-vous";
// Sent with 403 both by Handle, for routes that change the ledger, and by SignOut, which makes the
// same check itself.
const char* const BadCsrf = "jeton X-CSRF-Token absent ou faux";
const char* const ReadOnlyRole = "role lecture : vous ne pouvez rien changer";
// Used when the command table does not accept the message, so before anything is submitted.
const char* const Refused =
    "parametres refuses par la commande (un numero, une date ou un caractere que le registre ne peut garder)";
// Password checks under way at most: more wait for a second (429), so that a flood of sign-ins
// queues nothing.
constexpr int MaxChecking = 8;
// Goes with a 503 when a command's answer has SaveFailed set; the callbacks test that flag before
// reading the ledger again.
const char* const SaveFailed =
    "le registre n'a pas pu etre enregistre : rien n'est change, reessayez plus tard";

// Decodes one character at a time and stops at the first malformed one. An empty text passes. The
// loop moves on by the decoded length, so it relies on DecodeUtf8 giving a length of at least 1.
bool IsUtf8(const std::string& Text) {
    for (size_t pos = 0; pos < Text.size();) {
        const std::optional<TUtf8Char> character = DecodeUtf8(Text, pos);
        if (!character) {
            return false;
        }
        pos += character->Length;
    }
    return true;
}

// The body as a JSON object; none after answering 400 with the cause.
std::optional<QJsonObject> BodyObject(const THttpCall& Call, const TRespond& Respond) {
    // Tested ahead of the parser so that a wrong encoding gets a message of its own. An empty body
    // passes here and is refused below as unreadable JSON.
    if (!IsUtf8(Call.Body)) {
        Respond(ErrorAnswer(400, "le corps de la requete n'est pas de l'UTF-8 valide"));
        return std::nullopt;
    }
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(
        QByteArray(Call.Body.data(), static_cast<qsizetype>(Call.Body.size())), &error);
    if (error.error != QJsonParseError::NoError) {
        Respond(ErrorAnswer(400, "JSON illisible a l'octet " + std::to_string(error.offset) + " : " +
                                     error.errorString().toStdString()));
        return std::nullopt;
    }
    // A body such as [1,2] is valid JSON but has no members to look up, so it is refused too.
    if (!document.isObject()) {
        Respond(ErrorAnswer(400, "un objet JSON est attendu"));
        return std::nullopt;
    }
    return document.object();
}

// A text member; none after answering 400 when it is missing or not a text.
std::optional<std::string> TextMember(const QJsonObject& Object, const char* Name, const TRespond& Respond,
                                      bool Required = true) {
    // A member that is absent is "undefined", which differs from one that is null. With Required
    // false an absent member gives an empty text, while null or a number still gets the 400.
    const QJsonValue value = Object.value(QLatin1String(Name));
    if (value.isUndefined() && !Required) {
        return std::string();
    }
    if (!value.isString()) {
        Respond(ErrorAnswer(400, std::string("\"") + Name + "\" : texte attendu"));
        return std::nullopt;
    }
    // The text comes back in UTF-8. The caller must return at once on an empty optional, because
    // the 400 has been sent by then.
    return value.toString().toStdString();
}

// Path segments of Pattern, "{}" standing for any one segment, which goes into Params.
bool Matches(std::string_view Pattern, std::string_view Path, std::vector<std::string>& Params) {
    // Cleared at each try, because a route that fails halfway may have left segments behind:
    // "/api/clients/0042" tried against "/api/clients/{}/note" stores "0042" before it fails.
    Params.clear();
    while (!Pattern.empty() && !Path.empty()) {
        // Searching from 1 skips the slash that opens the segment, so each round takes one
        // "/segment" off both sides. For "/api/clients" the end is 4, which leaves "/clients" for
        // the next round.
        const size_t patternEnd = std::min(Pattern.find('/', 1), Pattern.size());
        const size_t pathEnd = std::min(Path.find('/', 1), Path.size());
        const std::string_view segment = Path.substr(1, pathEnd - 1);
        if (Pattern.substr(0, patternEnd) == "/{}") {
            // "/api/clients/" does not match "/api/clients/{}": a parameter is at least one
            // character long.
            if (segment.empty()) {
                return false;
            }
            // The segment is stored as it stands, with no percent-decoding; a route that needs the
            // decoded text does it itself.
            Params.emplace_back(segment);
        } else if (Pattern.substr(0, patternEnd) != Path.substr(0, pathEnd)) {
            return false;
        }
        Pattern.remove_prefix(patternEnd);
        Path.remove_prefix(pathEnd);
    }
    // Both must run out together, otherwise "/api/clients" would match the longer
    // "/api/clients/{}/note", or the reverse.
    return Pattern.empty() && Path.empty();
}

// Sent at sign-in and again by GET /api/session, so a page that was reloaded can get back the CSRF
// token it must put in its header. The session's Id is left out: it travels only in the HttpOnly
// cookie, which scripts cannot read.
std::string SessionJson(const TWebSession& Session) {
    return JsonObject({{"nom", JsonString(Session.Name)},
                       {"role", JsonString(RoleName(Session.Role))},
                       {"csrf", JsonString(Session.Csrf)}});
}

// The reply's field after the first N separators, whole.
std::string FieldsFrom(const std::string& Reply, int N) {
    // Keeps later separators, unlike a single field: "0042;a;b" with N = 1 moves to position 5 and
    // gives "a;b". With N = 3 the search runs out of separators and gives an empty text. This is
    // how a note that holds ';' comes back uncut.
    size_t pos = 0;
    for (int i = 0; i < N && pos != std::string::npos; ++i) {
        pos = Reply.find(';', pos);
        pos = pos == std::string::npos ? pos : pos + 1;
    }
    return pos == std::string::npos ? "" : Reply.substr(pos);
}

} // namespace

// One line of the route table. Handle tries the lines in order and runs the first whose pattern
// and method both match.
struct TWebApi::TRoute {
    const char* Method;
    // Each "{}" gives one entry in Params, in order; Run may index Params only as far as its own
    // pattern has them.
    const char* Pattern;
    // Changes the ledger: needs the CSRF token and a role that may change.
    bool Change;
    // A plain function pointer, so the lambdas of the table can capture nothing and receive the
    // API and the request as arguments.
    void (*Run)(TWebApi& Api, const TCaller& Caller, const std::vector<std::string>& Params,
                const THttpCall& Call, const TRespond& Respond);
};

TWebApi::TWebApi(TRequestDispatcher& Dispatcher, const std::vector<TCommand>& Commands,
                 TUserAccounts& Accounts, TWebSessions& Sessions)
    : fDispatcher(Dispatcher), fCommands(Commands), fAccounts(Accounts), fSessions(Sessions) {}

const std::vector<TWebApi::TRoute>& TWebApi::Routes() {
    // Built on the first call and shared by the later ones. A path served by several methods has
    // one line per method, and a new line must state in its third value whether it changes the
    // ledger, since Handle checks the token and the role on that alone.
    static const std::vector<TRoute> routes = {
        {"GET", "/api/clients", false,
         [](TWebApi& Api, const TCaller& Caller, const std::vector<std::string>&, const THttpCall&,
            const TRespond& Respond) { Api.GetClients(Caller, Respond); }},
        {"GET", "/api/clients/{}", false,
         [](TWebApi& Api, const TCaller& Caller, const std::vector<std::string>& Params, const THttpCall&,
            const TRespond& Respond) { Api.GetClient(Caller, Params[0], Respond); }},
        {"PUT", "/api/clients/{}/note", true,
         [](TWebApi& Api, const TCaller& Caller, const std::vector<std::string>& Params,
            const THttpCall& Call,
            const TRespond& Respond) { Api.PutNote(Caller, Params[0], Call, Respond); }},
        {"GET", "/api/factures/{}/paiements", false,
         [](TWebApi& Api, const TCaller& Caller, const std::vector<std::string>& Params, const THttpCall&,
            const TRespond& Respond) { Api.GetPaiements(Caller, Params[0], Respond, 200); }},
        {"POST", "/api/paiements", true,
         [](TWebApi& Api, const TCaller& Caller, const std::vector<std::string>&, const THttpCall& Call,
            const TRespond& Respond) { Api.PostPaiement(Caller, Call, Respond); }},
        {"GET", "/api/releves/{}", false,
         [](TWebApi& Api, const TCaller& Caller, const std::vector<std::string>& Params, const THttpCall&,
            const TRespond& Respond) { Api.GetReleve(Caller, Params[0], Respond); }},
        {"GET", "/api/clients/{}/note", false,
         [](TWebApi& Api, const TCaller& Caller, const std::vector<std::string>& Params, const THttpCall&,
            const TRespond& Respond) {
             Api.GetJson(
                 Caller, "GETNOTECLIENT", Params[0],
                 [](const std::string& Reply) {
                     // The reply is the code, then the note. The note is taken as everything after
                     // the first separator, not as field 2, so that a ';' in it cuts nothing.
                     return JsonObject({{"code", JsonString(SM.GetField(Reply, 1, ';'))},
                                        {"note", JsonString(FieldsFrom(Reply, 1))}});
                 },
                 Respond);
         }},
        {"POST", "/api/factures", true,
         [](TWebApi& Api, const TCaller& Caller, const std::vector<std::string>&, const THttpCall& Call,
            const TRespond& Respond) { Api.PostFacture(Caller, Call, Respond); }},
        {"DELETE", "/api/factures/{}", true,
         [](TWebApi& Api, const TCaller& Caller, const std::vector<std::string>& Params, const THttpCall&,
            const TRespond& Respond) { Api.DeleteFacture(Caller, Params[0], Respond); }},
        {"DELETE", "/api/factures/{}/paiements/{}", true,
         [](TWebApi& Api, const TCaller& Caller, const std::vector<std::string>& Params, const THttpCall&,
            const TRespond& Respond) { Api.DeletePaiement(Caller, Params[0], Params[1], Respond); }},
        {"GET", "/api/echeances", false,
         [](TWebApi& Api, const TCaller& Caller, const std::vector<std::string>&, const THttpCall&,
            const TRespond& Respond) {
             Api.GetJson(Caller, "LISTEFACTURESPARECHEANCE", "", EcheancesJson, Respond);
         }},
        {"GET", "/api/echeances/semaine.rtf", false,
         [](TWebApi& Api, const TCaller& Caller, const std::vector<std::string>&, const THttpCall&,
            const TRespond& Respond) {
             Api.GetRtf(Caller, "LISTEFACTURESECHUESUNESEMAINE", "", "echeances-semaine", Respond);
         }},
        {"GET", "/api/situations", false,
         [](TWebApi& Api, const TCaller& Caller, const std::vector<std::string>&, const THttpCall&,
            const TRespond& Respond) {
             Api.GetJson(Caller, "SITUATIONSCLIENTS", "", SituationsJson, Respond);
         }},
        {"GET", "/api/relances/{}", false,
         [](TWebApi& Api, const TCaller& Caller, const std::vector<std::string>& Params, const THttpCall&,
            const TRespond& Respond) {
             Api.GetJson(
                 Caller, "DATARELANCECLIENT", Params[0],
                 [](const std::string& Reply) { return MailJson(Reply, true); }, Respond);
         }},
        {"GET", "/api/resumes/{}", false,
         [](TWebApi& Api, const TCaller& Caller, const std::vector<std::string>& Params, const THttpCall&,
            const TRespond& Respond) {
             Api.GetJson(
                 Caller, "DATARESUMEPAIEMENTS", Params[0],
                 [](const std::string& Reply) { return MailJson(Reply, false); }, Respond);
         }},
        {"GET", "/api/releves-pays/{}", false,
         [](TWebApi& Api, const TCaller& Caller, const std::vector<std::string>& Params, const THttpCall&,
            const TRespond& Respond) {
             // Country names can hold spaces and accents, so this segment is decoded:
             // "C%C3%B4te%20d%27Ivoire.rtf" becomes "Côte d'Ivoire.rtf". Decoding comes after the
             // path was split, so an encoded slash cannot add a segment.
             const std::string pays =
                 QByteArray::fromPercentEncoding(QByteArray::fromStdString(Params[0])).toStdString();
             if (!pays.ends_with(".rtf")) {
                 Respond(ErrorAnswer(404, "releve inconnu : PAYS.rtf attendu"));
                 return;
             }
             // Takes off the four characters of ".rtf": "France.rtf" has 10, so the first 6 are
             // kept. The download gets a fixed name, which keeps the decoded text out of the
             // answer's header.
             Api.GetRtf(Caller, "RELEVEPAYSVILLE", pays.substr(0, pays.size() - 4), "releve-pays", Respond);
         }},
        {"GET", "/api/clients/{}/paiements", false,
         [](TWebApi& Api, const TCaller& Caller, const std::vector<std::string>& Params, const THttpCall&,
            const TRespond& Respond) { Api.GetClientPaiements(Caller, Params[0], Respond); }},
        {"GET", "/api/clients/{}/journal", false,
         [](TWebApi& Api, const TCaller& Caller, const std::vector<std::string>& Params, const THttpCall&,
            const TRespond& Respond) {
             Api.GetJson(Caller, "JOURNALCLIENT", Params[0], JournalJson, Respond);
         }},
        {"GET", "/api/clients/{}/fiche", false,
         [](TWebApi& Api, const TCaller& Caller, const std::vector<std::string>& Params, const THttpCall&,
            const TRespond& Respond) {
             Api.GetJson(
                 Caller, "FICHECLIENT", Params[0],
                 [](const std::string& Reply) {
                     // The converter cannot tell by itself whether amounts are also wanted in
                     // FCFA; that is decided here from the country, field 4 of the reply.
                     return FicheJson(Reply, SM.IsAPaysWithFCFA(SM.GetField(Reply, 4, ';')));
                 },
                 Respond);
         }},
        {"GET", "/api/balance-agee", false,
         [](TWebApi& Api, const TCaller& Caller, const std::vector<std::string>&, const THttpCall& Call,
            const TRespond& Respond) { Api.GetBalanceAgee(Caller, Call, Respond); }},
    };
    return routes;
}

void TWebApi::Handle(const THttpCall& Call, const TRespond& Respond) {
    // Workstations first: their datagrams may have waited behind the calls of many browsers.
    fDispatcher.TakeArrived();
    // Handled apart from the routes because POST must work without a session, which Handle demands
    // for every line of the table.
    if (Call.Path == "/api/session") {
        if (Call.Method == "POST") {
            SignIn(Call, Respond);
        } else if (Call.Method == "DELETE") {
            SignOut(Call, Respond);
        } else if (Call.Method == "GET") {
            if (const TWebSession* session = SessionOf(Call, Respond)) {
                Respond(JsonAnswer(200, SessionJson(*session)));
            }
        } else {
            Respond(MethodNotAllowed("GET, POST, DELETE"));
        }
        return;
    }
    // Kept out of the table too: its session lookup passes false for MarkUsed, and its answer is
    // left to fChanges.
    if (Call.Path == "/api/changements") {
        FollowChanges(Call, Respond);
        return;
    }
    std::vector<std::string> params;
    std::string allowed;
    for (const TRoute& route : Routes()) {
        if (!Matches(route.Pattern, Call.Path, params)) {
            continue;
        }
        // The path is right but not the method, so the search goes on: another line may serve the
        // same path. A DELETE on "/api/clients/0042/note" meets the PUT line, then the GET line,
        // and ends with "PUT, GET" in allowed.
        if (Call.Method != route.Method) {
            allowed += (allowed.empty() ? "" : ", ") + std::string(route.Method);
            continue;
        }
        // Looked up only once a route fits, so an unknown path gets 404 and a wrong method 405
        // even without a session.
        const TWebSession* session = SessionOf(Call, Respond);
        if (session == nullptr) {
            return;
        }
        // The browser sends the cookie by itself, so the cookie alone does not show that the
        // request came from the application's page. The token in the header does, as the page has
        // to add it.
        if (route.Change && !SameSecret(Call.Header("x-csrf-token"), session->Csrf)) {
            Respond(ErrorAnswer(403, BadCsrf));
            return;
        }
        if (route.Change && !MayChange(session->Role)) {
            Respond(ErrorAnswer(403, ReadOnlyRole));
            return;
        }
        // Name, role and serial are copied into the caller, since the commands' answers may come
        // when the session is already closed.
        route.Run(*this, {session->Name, session->Role, session->Serial}, params, Call, Respond);
        return;
    }
    // Reached only when no line ran: a non-empty list means the path exists under other methods.
    if (!allowed.empty()) {
        Respond(MethodNotAllowed(allowed));
        return;
    }
    Respond(ErrorAnswer(404, "chemin inconnu"));
}

// Leaves the request waiting in fChanges, which receives Respond; a browser that already knows a
// change number gives it in "depuis".
void TWebApi::FollowChanges(const THttpCall& Call, const TRespond& Respond) {
    if (Call.Method != "GET") {
        Respond(MethodNotAllowed("GET"));
        return;
    }
    // MarkUsed is false because the page makes this call by itself: waiting for changes is no sign
    // that the user is at work.
    if (SessionOf(Call, Respond, false) == nullptr) {
        return;
    }
    std::optional<uint64_t> since;
    // Left out, "depuis" keeps since empty, which Wait can tell from 0.
    if (const auto depuis = Call.Query.find("depuis"); depuis != Call.Query.end()) {
        uint64_t number = 0;
        const std::string& text = depuis->second;
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
        // The whole text must be the number. "12a" is read as 12 but stops before the 'a', so it
        // is refused; "-1" and a number over 64 bits come back with an error from from_chars.
        if (text.empty() || error != std::errc() || end != text.data() + text.size()) {
            Respond(ErrorAnswer(400, "\"depuis\" : un numero de changement attendu"));
            return;
        }
        since = number;
    }
    fChanges.Wait(since, Respond);
}

// Gives the caller's session, or null after answering 401. The accounts are brought up to date
// first, then the sessions are matched to them, and only then is the cookie looked up, so that a
// change made to the accounts counts from the very next request. The pointer belongs to fSessions:
// copy what a callback will need.
const TWebSession* TWebApi::SessionOf(const THttpCall& Call, const TRespond& Respond, bool MarkUsed) {
    std::string cause;
    // A file that cannot be read is logged and does not stop the request, which goes on with the
    // accounts held in memory.
    if (!fAccounts.Refresh(cause)) {
        M.Error("Service web :", cause);
    }
    fSessions.Follow(fAccounts);
    const TWebSession* session = fSessions.Use(Call.Cookie(SessionCookie), MarkUsed);
    if (session == nullptr) {
        Respond(ErrorAnswer(401, NotSignedIn));
    }
    return session;
}

// Checks a name and password and opens a session. The cheap refusals come first (body, delay after
// failures, number of checks under way), then the slow hash runs on a worker thread, so the thread
// that serves requests is not held up. The answer is sent from the finished signal.
void TWebApi::SignIn(const THttpCall& Call, const TRespond& Respond) {
    const std::optional<QJsonObject> body = BodyObject(Call, Respond);
    if (!body) {
        return;
    }
    const std::optional<std::string> name = TextMember(*body, "nom", Respond);
    const std::optional<std::string> password =
        name ? TextMember(*body, "mot_de_passe", Respond) : std::nullopt;
    if (!password) {
        return;
    }
    // Tested before any hashing, so an attempt made during the delay costs no check. The same
    // number of seconds goes into the message and into Retry-After.
    if (const std::optional<std::chrono::seconds> wait = fSessions.WaitBeforeSignIn(*name, Call.Address)) {
        M.Warning("Service web : connexion retenue pour", *name, "depuis", Call.Address, ": trop d'echecs");
        THttpAnswer answer =
            ErrorAnswer(429, "trop d'essais : reessayez dans " + std::to_string(wait->count()) + " s");
        answer.Headers.emplace_back("Retry-After", std::to_string(wait->count()));
        Respond(answer);
        return;
    }
    // With 8 checks under way the next sign-in is turned away; fChecking goes up just before a
    // check starts and down when its result arrives.
    if (fChecking >= MaxChecking) {
        THttpAnswer answer = ErrorAnswer(429, "trop de connexions en cours : reessayez dans 1 s");
        answer.Headers.emplace_back("Retry-After", "1");
        Respond(answer);
        return;
    }
    std::string cause;
    // The password is checked against the file as it is now, so one changed by the tool is
    // accepted without restarting the server.
    if (!fAccounts.Refresh(cause)) {
        M.Error("Service web :", cause);
    }
    const TUserAccount* account = fAccounts.Find(*name);
    // An unknown name costs a check as long as a known one: the time of the answer tells nothing.
    const std::string hash = account != nullptr ? account->Hash : "";
    // A copy, because a later request may reload the accounts while the check runs and leave the
    // pointer dangling. An empty Name marks an unknown user for the callback below.
    const TUserAccount signingIn = account != nullptr ? *account : TUserAccount{};
    auto* watcher = new QFutureWatcher<bool>();
    // Connected before setFuture, so that a check that ends at once is not missed. With the
    // watcher as context the callback runs in the watcher's thread, not in the worker's, so
    // fChecking and fSessions need no lock here.
    QObject::connect(watcher, &QFutureWatcherBase::finished, watcher,
                     [this, watcher, signingIn, name = *name, address = Call.Address, Respond] {
                         // The watcher has no parent and must free itself; deleteLater waits until
                         // the signal has been dealt with, so result() can still be read below.
                         watcher->deleteLater();
                         --fChecking;
                         if (watcher->result() && !signingIn.Name.empty()) {
                             SignedIn(signingIn, address, Respond);
                             return;
                         }
                         // The failure is counted for the name as it was typed, known or not,
                         // together with the address. The answer does not tell which of the two
                         // was wrong.
                         fSessions.SignInFailed(name, address);
                         M.Warning("Service web : connexion refusee pour", name, "depuis", address);
                         Respond(ErrorAnswer(401, "nom ou mot de passe incorrect"));
                     });
    ++fChecking;
    // The worker gets copies of the hash and the password and touches no member, so it shares
    // nothing with the thread that serves requests.
    watcher->setFuture(QtConcurrent::run([hash, password = *password] {
        // Made once, by the first check to run, and kept for the others; other checks that arrive
        // meanwhile wait for it, as C++ guarantees for a static.
        static const std::string unknownUser = HashPassword(RandomToken()).value_or("");
        // The last test keeps an unknown user out whatever the comparison gives. It stands after
        // the call on purpose: placed first, it would skip the hashing and shorten the answer.
        return PasswordMatches(hash.empty() ? unknownUser : hash, password) && !hash.empty();
    }));
}

// Called from the sign-in callback once the password is right: it settles the count of failures,
// opens the session and hands the page its name, role and CSRF token.
void TWebApi::SignedIn(const TUserAccount& Account, const std::string& Address, const TRespond& Respond) {
    fSessions.SignInSucceeded(Account.Name, Address);
    const TWebSession& session = fSessions.Open(Account);
    THttpAnswer answer = JsonAnswer(200, SessionJson(session));
    // HttpOnly hides the cookie from scripts, SameSite=Strict keeps it off requests started by
    // other sites, and Path=/ has it sent for every path. Secure is added only when fSecure is
    // set, as a browser would not send such a cookie back over plain HTTP.
    answer.Headers.emplace_back("Set-Cookie", std::string(SessionCookie) + "=" + session.Id +
                                                  "; HttpOnly; SameSite=Strict; Path=/" +
                                                  (fSecure ? "; Secure" : ""));
    Respond(answer);
}

void TWebApi::SignOut(const THttpCall& Call, const TRespond& Respond) {
    const TWebSession* session = SessionOf(Call, Respond);
    if (session == nullptr) {
        return;
    }
    // Checked here because this call does not go through the route table; without it another page
    // could sign the user out.
    if (!SameSecret(Call.Header("x-csrf-token"), session->Csrf)) {
        Respond(ErrorAnswer(403, BadCsrf));
        return;
    }
    fSessions.Close(session->Id);
    THttpAnswer answer = JsonAnswer(204, "");
    // Max-Age=0 makes the browser drop the cookie. Path must be the same as at sign-in, or the
    // browser would take it for a different cookie and keep the old one.
    answer.Headers.emplace_back("Set-Cookie", std::string(SessionCookie) +
                                                  "=; Max-Age=0; HttpOnly; SameSite=Strict; Path=/" +
                                                  (fSecure ? "; Secure" : ""));
    Respond(answer);
}

// Submits one command for the caller; Then receives its answer. On false nothing was submitted and
// Then will not be called, so the caller must answer by itself. Code that ignores the result must
// know beforehand that the table takes the message, or the browser would get no answer.
bool TWebApi::Ask(const TCaller& Caller, const std::string& Id, const std::string& Msg, TThen Then) {
    // The table's own check, before the request is logged: what it refuses is answered 400 here, as a
    // workstation's refused request is answered empty.
    if (FindCommand(fCommands, Id, Msg) == nullptr) {
        return false;
    }
    // The session's serial tells the dispatcher which browser session is asking, and the name
    // tells it which user.
    fDispatcher.Submit(Id, Msg, {"web", Caller.Serial}, Caller.Name, std::move(Then));
    return true;
}

// Runs the same command over several messages, one after the other, and calls Then once with all
// the replies. Replies[i] belongs to Msgs[i], which the callers rely on to pair them. With no
// messages Then is called straight away with an empty list.
void TWebApi::AskEach(const TCaller& Caller, const std::string& Id, std::vector<std::string> Msgs,
                      std::function<void(std::vector<std::string> Replies)> Then) {
    struct TState {
        std::vector<std::string> Msgs;
        std::vector<std::string> Replies;
        std::function<void(std::vector<std::string>)> Then;
        std::function<void()> Next;
    };
    auto state = std::make_shared<TState>(TState{std::move(Msgs), {}, std::move(Then), nullptr});
    // Next is stored inside the state it uses, so it holds it weakly; a shared pointer would make
    // the state own itself and never be freed. The state is kept alive by the local pointer during
    // the first call, then by the callback of the command under way.
    state->Next = [this, Caller, Id, weak = std::weak_ptr<TState>(state)] {
        const std::shared_ptr<TState> current = weak.lock();
        // The number of replies is also the index of the next message: with 3 messages and 2
        // replies, Msgs[2] is sent next; at 3 replies the work is done.
        if (current->Replies.size() == current->Msgs.size()) {
            current->Then(std::move(current->Replies));
            return;
        }
        const std::string& msg = current->Msgs[current->Replies.size()];
        if (!Ask(Caller, Id, msg, [current](const TAnswer& Answer) {
                current->Replies.push_back(Answer.Reply);
                current->Next();
            })) {
            // A message that was refused gets an empty reply, so the replies after it keep their
            // places.
            current->Replies.emplace_back();
            current->Next();
        }
    };
    state->Next();
}

// Needs two replies, so the second command is sent from the callback of the first, which passes
// its grid on by copy. ClientsJson joins them and asks the given function which countries use
// FCFA.
void TWebApi::GetClients(const TCaller& Caller, const TRespond& Respond) {
    Ask(Caller, "GRILLECLIENTS", "", [this, Caller, Respond](const TAnswer& Grid) {
        Ask(Caller, "SCORESCLIENTS", "", [Grid, Respond](const TAnswer& Scores) {
            Respond(JsonAnswer(200, ClientsJson(Grid.Reply, Scores.Reply, [](const std::string& Pays) {
                                   return SM.IsAPaysWithFCFA(Pays);
                               })));
        });
    });
}

// Gathers a client's page from four commands: the client's row, the debt with score and note, the
// invoices, then what is left to pay on each invoice. Each callback carries along the replies it
// has so far, and the answer is built in the last one. The code is tested first because the
// results of the nested Ask calls are not looked at.
void TWebApi::GetClient(const TCaller& Caller, const std::string& Code, const TRespond& Respond) {
    if (!SM.IsAClientNumber(Code)) {
        Respond(ErrorAnswer(404, "code client inconnu : quatre chiffres attendus"));
        return;
    }
    Ask(Caller, "LIGNEGRILLECLIENTS", Code, [this, Caller, Code, Respond](const TAnswer& Row) {
        Ask(Caller, "DETTECLIENT", Code, [this, Caller, Code, Row, Respond](const TAnswer& Dette) {
            Ask(Caller, "GRILLEFACTURES", Code,
                [this, Caller, Code, Row, Dette, Respond](const TAnswer& Grid) {
                    std::vector<std::string> factures;
                    for (const std::vector<std::string>& row : ReplyRows(Grid.Reply, 5)) {
                        // Field 1 of a row is the invoice's number, which becomes the message of
                        // its PAVEPAIEMENTS request.
                        factures.push_back(row[1]);
                    }
                    // The debt reply holds the debt in field 2, the score in field 3 and the note
                    // after the third separator, taken whole.
                    const std::string note = FieldsFrom(Dette.Reply, 3);
                    // The client is unknown only if nothing at all is held on it. One that is
                    // missing from the client base but has an invoice or a note is still shown,
                    // with null for the company, town and country.
                    if (factures.empty() && note.empty() && ReplyRows(Row.Reply, 5).empty()) {
                        Respond(ErrorAnswer(404, "client inconnu : " + Code));
                        return;
                    }
                    AskEach(
                        Caller, "PAVEPAIEMENTS", factures,
                        [Code, Row, Dette, Grid, note, factures, Respond](std::vector<std::string> Paves) {
                            std::map<std::string, std::string> restes;
                            for (size_t i = 0; i < factures.size(); ++i) {
                                // AskEach keeps the order, so reply i is that of invoice i; its
                                // field 2 is the amount left to pay, filed here under the
                                // invoice's number.
                                restes[factures[i]] = SM.GetField(Paves[i], 2, ';');
                            }
                            const std::vector<std::vector<std::string>> rows = ReplyRows(Row.Reply, 5);
                            // Gives null, not an empty text, when there is no row, so the page can
                            // tell an absent client from an empty field.
                            const auto field = [&rows](size_t I) {
                                return rows.empty() ? std::string("null") : JsonString(rows[0][I]);
                            };
                            Respond(JsonAnswer(
                                200, JsonObject(
                                         {{"code", JsonString(Code)},
                                          {"societe", field(1)},
                                          {"ville", field(3)},
                                          {"pays", field(4)},
                                          {"fcfa", !rows.empty() && SM.IsAPaysWithFCFA(rows[0][4]) ? "true"
                                                                                                   : "false"},
                                          {"dette", JsonMoney(SM.GetField(Dette.Reply, 2, ';'))},
                                          {"score", JsonMoney(SM.GetField(Dette.Reply, 3, ';'))},
                                          {"note", JsonString(note)},
                                          {"factures", FacturesJson(Grid.Reply, restes)}})));
                        });
                });
        });
    });
}

// Lists the payments of every invoice of a client: first the invoices, then one request for each.
// The code is checked by the command table alone, whose refusal becomes the 404. A client without
// invoices gets a 200 with an empty list.
void TWebApi::GetClientPaiements(const TCaller& Caller, const std::string& Code, const TRespond& Respond) {
    if (!Ask(Caller, "GRILLEFACTURES", Code, [this, Caller, Respond](const TAnswer& Grid) {
            std::vector<std::string> factures;
            for (const std::vector<std::string>& row : ReplyRows(Grid.Reply, 5)) {
                factures.push_back(row[1]);
            }
            AskEach(Caller, "GRILLEPAIEMENTS", factures, [factures, Respond](std::vector<std::string> Grids) {
                std::vector<std::string> lists;
                for (size_t i = 0; i < factures.size(); ++i) {
                    lists.push_back(JsonObject(
                        {{"numero", JsonString(factures[i])}, {"paiements", PaiementsJson(Grids[i])}}));
                }
                Respond(JsonAnswer(200, JsonArray(lists)));
            });
        })) {
        Respond(ErrorAnswer(404, "code client inconnu : quatre chiffres attendus"));
    }
}

// Runs Then with the client that holds the invoice, or answers the error itself. The methods that
// act on one invoice go through here, so a wrong or shared number stops before any change is made.
void TWebApi::WithFacture(const TCaller& Caller, const std::string& Facture, const TRespond& Respond,
                          std::function<void(const std::string& Client)> Then) {
    // The form is tested first: if it is wrong, the || never reaches Ask, and both refusals end in
    // the same 404.
    if (!SM.IsAFactureNumber(Facture) ||
        !Ask(Caller, "INFOCOMPTAFACTURE", Facture, [Facture, Respond, Then](const TAnswer& Info) {
            const std::string client = SM.GetField(Info.Reply, 1, ';');
            // Two kinds of failure come back in the reply: empty means that several clients hold
            // the number, so no single one can be chosen, and "-" in field 1 means that none does.
            if (Info.Reply.empty()) {
                Respond(ErrorAnswer(409, "facture tenue par plusieurs clients : " + Facture));
            } else if (client == "-") {
                Respond(ErrorAnswer(404, "facture inconnue : " + Facture));
            } else {
                Then(client);
            }
        })) {
        Respond(ErrorAnswer(404, "facture inconnue : FA et cinq chiffres attendus"));
    }
}

// Answers with an invoice's client, its payments and what is left to pay. It also closes the calls
// that add an invoice or a payment (201) or remove a payment (200), so the browser gets the state
// read after the change and not a guess made from its own request.
void TWebApi::GetPaiements(const TCaller& Caller, const std::string& Facture, const TRespond& Respond,
                           int Status) {
    WithFacture(
        Caller, Facture, Respond, [this, Caller, Facture, Respond, Status](const std::string& Client) {
            Ask(Caller, "GRILLEPAIEMENTS", Facture,
                [this, Caller, Facture, Client, Respond, Status](const TAnswer& Grid) {
                    Ask(Caller, "PAVEPAIEMENTS", Facture,
                        [Facture, Client, Grid, Respond, Status](const TAnswer& Pave) {
                            Respond(JsonAnswer(
                                Status, JsonObject({{"facture", JsonString(Facture)},
                                                    {"client", JsonString(Client)},
                                                    {"reste", JsonMoney(SM.GetField(Pave.Reply, 2, ';'))},
                                                    {"paiements", PaiementsJson(Grid.Reply)}})));
                        });
                });
        });
}

// Checks each field, builds the message and has the command table accept it, then makes sure the
// invoice exists before adding the payment. All the 400 answers are given before the first command
// is sent.
void TWebApi::PostPaiement(const TCaller& Caller, const THttpCall& Call, const TRespond& Respond) {
    const std::optional<QJsonObject> body = BodyObject(Call, Respond);
    if (!body) {
        return;
    }
    const std::optional<std::string> facture = TextMember(*body, "facture", Respond);
    // Each member is read only if the one before it was good, so a single 400 is sent. The note
    // alone may be left out and is then empty.
    const std::optional<std::string> date = facture ? TextMember(*body, "date", Respond) : std::nullopt;
    const std::optional<std::string> note = date ? TextMember(*body, "note", Respond, false) : std::nullopt;
    if (!note) {
        return;
    }
    const std::optional<std::string> day = FrenchDateFromIso(*date);
    if (!day) {
        Respond(ErrorAnswer(400, "\"date\" : un jour aaaa-mm-jj attendu"));
        return;
    }
    const QJsonValue montant = body->value(QLatin1String("montant"));
    // Only a JSON number will do: 12.5 is taken, the text "12.5" is refused.
    const std::optional<std::string> amount =
        montant.isDouble() ? MoneyFromJson(montant.toDouble()) : std::nullopt;
    if (!amount) {
        Respond(ErrorAnswer(400, "\"montant\" : un nombre d'euros, deux decimales au plus, attendu"));
        return;
    }
    // The request's fields are separated by ';': a note holding one would lose what follows it.
    if (note->find(';') != std::string::npos) {
        Respond(ErrorAnswer(400, "\"note\" : le point-virgule n'y est pas permis"));
        return;
    }
    const std::string message = *facture + ';' + *day + ';' + *amount + ';' + *note;
    // Asked before WithFacture because the Ask in its callback ignores the result: a refusal there
    // would leave the browser without an answer.
    if (FindCommand(fCommands, "ADDPAIEMENT", message) == nullptr) {
        Respond(ErrorAnswer(400, Refused));
        return;
    }
    WithFacture(
        Caller, *facture, Respond, [this, Caller, message, facture = *facture, Respond](const std::string&) {
            Ask(Caller, "ADDPAIEMENT", message, [this, Caller, facture, Respond](const TAnswer& Added) {
                // Tested before the payments are read again, as a 201 would claim a payment that
                // was not kept.
                if (Added.SaveFailed) {
                    Respond(ErrorAnswer(503, SaveFailed));
                    return;
                }
                GetPaiements(Caller, facture, Respond, 201);
            });
        });
}

// Replaces a client's note, then reads it back so that the answer shows what the ledger holds.
// Here the note is required; an empty text is accepted at this stage and passed on to the command.
void TWebApi::PutNote(const TCaller& Caller, const std::string& Code, const THttpCall& Call,
                      const TRespond& Respond) {
    const std::optional<QJsonObject> body = BodyObject(Call, Respond);
    const std::optional<std::string> note = body ? TextMember(*body, "note", Respond) : std::nullopt;
    if (!note) {
        return;
    }
    // SETNOTECLIENT receives "code;note", so a ';' in the note would look like one more field.
    if (note->find(';') != std::string::npos) {
        Respond(ErrorAnswer(400, "\"note\" : le point-virgule n'y est pas permis"));
        return;
    }
    // The outer result is looked at, so a code or note the table does not take gets its 400
    // without a separate FindCommand.
    if (!Ask(Caller, "SETNOTECLIENT", Code + ';' + *note, [this, Caller, Code, Respond](const TAnswer& Set) {
            if (Set.SaveFailed) {
                Respond(ErrorAnswer(503, SaveFailed));
                return;
            }
            Ask(Caller, "GETNOTECLIENT", Code, [Code, Respond](const TAnswer& Got) {
                Respond(JsonAnswer(200, JsonObject({{"code", JsonString(Code)},
                                                    {"note", JsonString(FieldsFrom(Got.Reply, 1))}})));
            });
        })) {
        Respond(ErrorAnswer(400, Refused));
    }
}

void TWebApi::GetReleve(const TCaller& Caller, const std::string& File, const TRespond& Respond) {
    // Cuts at the first dot and compares the whole name again, so only one extension can follow:
    // "0042.pdf" gives "0042", while "0042.old.pdf" gives "0042", differs from "0042.pdf" and ends
    // in the 404.
    const std::string code = File.substr(0, File.find('.'));
    if (File == code + ".pdf") {
        GetPdf(Caller, code, Respond);
    } else if (File == code + ".rtf") {
        GetRtf(Caller, "RELEVECLIENT", code, "releve-" + code, Respond);
    } else {
        Respond(ErrorAnswer(404, "releve inconnu : CODE.rtf ou CODE.pdf attendu"));
    }
}

// An empty reply and a code refused by the table get the same 404, whose text covers both cases.
void TWebApi::GetPdf(const TCaller& Caller, const std::string& Code, const TRespond& Respond) {
    const std::string unknown =
        "releve inconnu : client absent de la base clients, ou code de quatre chiffres attendu";
    if (!Ask(Caller, "RELEVECLIENTPDF", Code, [Code, unknown, Respond](const TAnswer& Pdf) {
            if (Pdf.Reply.empty()) {
                Respond(ErrorAnswer(404, unknown));
                return;
            }
            THttpAnswer answer{
                .Status = 200, .Body = Pdf.Reply, .ContentType = "application/pdf", .Headers = {}};
            // The table took four digits only: the name needs no quoting.
            answer.Headers.emplace_back("Content-Disposition",
                                        "inline; filename=\"releve-" + Code + ".pdf\"");
            Respond(answer);
        })) {
        Respond(ErrorAnswer(404, unknown));
    }
}

// Sends a command's document as a file to download. Name goes between quotes in the header without
// any escaping, so callers must pass plain text without a quote or a line break.
void TWebApi::GetRtf(const TCaller& Caller, const std::string& Id, const std::string& Msg,
                     const std::string& Name, const TRespond& Respond) {
    if (!Ask(Caller, Id, Msg, [Name, Respond](const TAnswer& Document) {
            // An empty document counts as not found: an empty file would open as a blank page with
            // no explanation.
            if (Document.Reply.empty()) {
                Respond(
                    ErrorAnswer(404, "document vide : inconnu de la base clients, ou sans rien a montrer"));
                return;
            }
            THttpAnswer answer{
                .Status = 200, .Body = Document.Reply, .ContentType = "application/rtf", .Headers = {}};
            answer.Headers.emplace_back("Content-Disposition", "attachment; filename=\"" + Name + ".rtf\"");
            Respond(answer);
        })) {
        Respond(ErrorAnswer(404, "document inconnu : parametre refuse par la commande"));
    }
}

// The common path of the read-only calls that need one command: ToJson turns the raw reply into
// the body. It is copied into the callback, so it must not hold references to the route's locals.
void TWebApi::GetJson(const TCaller& Caller, const std::string& Id, const std::string& Msg,
                      std::function<std::string(const std::string& Reply)> ToJson, const TRespond& Respond) {
    if (!Ask(Caller, Id, Msg,
             [ToJson, Respond](const TAnswer& Answer) { Respond(JsonAnswer(200, ToJson(Answer.Reply))); })) {
        Respond(ErrorAnswer(400, Refused));
    }
}

void TWebApi::PostFacture(const TCaller& Caller, const THttpCall& Call, const TRespond& Respond) {
    const std::optional<QJsonObject> body = BodyObject(Call, Respond);
    if (!body) {
        return;
    }
    std::vector<std::string> texts;
    // The order sets the indexes used below: 0 is the number, 1 the date, 2 the client, 3 the
    // company. The first member missing ends the call with its own 400.
    for (const char* name : {"numero", "date", "client", "societe"}) {
        const std::optional<std::string> text = TextMember(*body, name, Respond);
        if (!text) {
            return;
        }
        texts.push_back(*text);
    }
    const std::optional<std::string> day = FrenchDateFromIso(texts[1]);
    const QJsonValue montant = body->value(QLatin1String("montant"));
    const std::optional<std::string> amount =
        montant.isDouble() ? MoneyFromJson(montant.toDouble()) : std::nullopt;
    // The remaining faults share one message that lists the rules. The company may hold no ';'
    // because it stands before the amount: "A;B" would push the amount one field further.
    if (!day || !amount || !SM.IsAFactureNumber(texts[0]) || !SM.IsAClientNumber(texts[2]) ||
        texts[3].find(';') != std::string::npos) {
        Respond(ErrorAnswer(
            400, "facture refusee : numero FA et cinq chiffres, date aaaa-mm-jj, client de quatre "
                 "chiffres, societe sans point-virgule et montant a deux decimales au plus attendus"));
        return;
    }
    const std::string facture = texts[0];
    const std::string message = facture + ';' + *day + ';' + texts[2] + ';' + texts[3] + ';' + *amount;
    // As for payments, the table must accept the message now, since the result of the later Ask is
    // not looked at.
    if (FindCommand(fCommands, "ADDFACTURE", message) == nullptr) {
        Respond(ErrorAnswer(400, Refused));
        return;
    }
    Ask(Caller, "INFOCOMPTAFACTURE", facture,
        [this, Caller, facture, message, Respond](const TAnswer& Before) {
            // Only "-" means that the number is free. Any other answer stops with 409, so an
            // existing invoice is not added a second time.
            if (SM.GetField(Before.Reply, 1, ';') != "-") {
                Respond(ErrorAnswer(409, "facture deja enregistree : " + facture));
                return;
            }
            Ask(Caller, "ADDFACTURE", message, [this, Caller, facture, Respond](const TAnswer& Added) {
                if (Added.SaveFailed) {
                    Respond(ErrorAnswer(503, SaveFailed));
                    return;
                }
                GetPaiements(Caller, facture, Respond, 201);
            });
        });
}

// Once deleted the invoice has nothing left to show, so success is a 204 without a body and not a
// new reading of the payments.
void TWebApi::DeleteFacture(const TCaller& Caller, const std::string& Facture, const TRespond& Respond) {
    WithFacture(Caller, Facture, Respond, [this, Caller, Facture, Respond](const std::string&) {
        Ask(Caller, "SUPPRFACTURE", Facture, [Respond](const TAnswer& Removed) {
            Respond(Removed.SaveFailed ? ErrorAnswer(503, SaveFailed) : JsonAnswer(204, ""));
        });
    });
}

// Index is the number shown in the list of payments. The list is read first, so a payment that is
// not in it gives a 404 and no command to remove it is sent.
void TWebApi::DeletePaiement(const TCaller& Caller, const std::string& Facture, const std::string& Index,
                             const TRespond& Respond) {
    WithFacture(Caller, Facture, Respond, [this, Caller, Facture, Index, Respond](const std::string&) {
        Ask(Caller, "GRILLEPAIEMENTS", Facture, [this, Caller, Facture, Index, Respond](const TAnswer& Grid) {
            const std::vector<std::vector<std::string>> rows = ReplyRows(Grid.Reply, 5);
            // The index is compared as text with field 1 of each row, so "01" does not find
            // payment "1". The || then sends the removal only if a row was found, and a refusal by
            // the table ends in the same 404.
            if (std::none_of(rows.begin(), rows.end(),
                             [&Index](const auto& Row) { return Row[1] == Index; }) ||
                !Ask(Caller, "SUPPRPAIEMENT", Facture + ';' + Index,
                     [this, Caller, Facture, Respond](const TAnswer& Removed) {
                         if (Removed.SaveFailed) {
                             Respond(ErrorAnswer(503, SaveFailed));
                             return;
                         }
                         GetPaiements(Caller, Facture, Respond, 200);
                     })) {
                Respond(ErrorAnswer(404, "paiement inconnu : " + Facture + " " + Index));
            }
        });
    });
}

// Without "au" the day stays empty and the command receives an empty message. A day that is given
// but wrong is refused, so that a mistyped date does not silently bring the figures of another
// one.
void TWebApi::GetBalanceAgee(const TCaller& Caller, const THttpCall& Call, const TRespond& Respond) {
    std::string day;
    if (const auto au = Call.Query.find("au"); au != Call.Query.end()) {
        const std::optional<std::string> french = FrenchDateFromIso(au->second);
        if (!french) {
            Respond(ErrorAnswer(400, "\"au\" : un jour aaaa-mm-jj attendu"));
            return;
        }
        day = *french;
    }
    GetJson(Caller, "BALANCEAGEE", day, BalanceAgeeJson, Respond);
}
