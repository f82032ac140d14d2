#pragma once
// Who is signed in to the web service. A session is a random id (the cookie) with its CSRF token,
// its user and the moment it was last used; it ends at sign-out, after its idle time, or when its
// user is removed or given a new password or role. Sessions live in memory only: a restart signs
// everyone out. Sign-ins that keep failing for a name or from an address make the next ones wait,
// longer at each failure.
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "user_accounts.h"

struct TWebSession {
    std::string Id;
    std::string Csrf;
    std::string Name;
    TUserRole Role = TUserRole::Lecture;
    // The hash the user signed in with: a new password ends the session.
    std::string Hash;
    std::chrono::steady_clock::time_point LastUsed;
    // Tells one session's requests from another's, so that each session's answers keep their order.
    uint16_t Serial = 0;
};

class TWebSessions {
public:
    using TClock = std::function<std::chrono::steady_clock::time_point()>;
    // Failed sign-ins that go unpunished; each one more doubles the wait, up to MaxWait.
    static constexpr int FreeFailures = 5;
    static constexpr std::chrono::seconds MaxWait{900};

    explicit TWebSessions(std::chrono::seconds IdleLimit, TClock Now = std::chrono::steady_clock::now);

    const TWebSession& Open(const TUserAccount& Account);
    // The session of the id, marked used now unless MarkUsed is false (a page waiting for changes is
    // not a user at work); none when there is none or it was idle too long (it is then closed).
    const TWebSession* Use(const std::string& Id, bool MarkUsed = true);
    void Close(const std::string& Id);
    // Closes the sessions whose user is gone from Accounts, or whose password or role changed.
    void Follow(const TUserAccounts& Accounts);
    size_t Count() const { return fSessions.size(); }

    // How long a sign-in for Name from Address must still wait; none when it may go on.
    std::optional<std::chrono::seconds> WaitBeforeSignIn(const std::string& Name, const std::string& Address);
    void SignInFailed(const std::string& Name, const std::string& Address);
    void SignInSucceeded(const std::string& Name, const std::string& Address);

private:
    struct TFailures {
        int Count = 0;
        std::chrono::steady_clock::time_point Last;
    };
    std::optional<std::chrono::seconds> WaitFor(const std::string& Key);
    void Failed(const std::string& Key);
    void DropIdle();
    // Failures long enough ago are forgotten.
    void DropOldFailures();

    std::chrono::seconds fIdleLimit;
    TClock fNow;
    std::map<std::string, TWebSession> fSessions;
    std::map<std::string, TFailures> fFailures;
    uint16_t fNextSerial = 1;
};
