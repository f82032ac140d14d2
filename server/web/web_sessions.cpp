/*
 * Keeps the open sessions and the count of failed sign-ins, both in memory and both timed by the
 * clock given to the constructor. Sessions end by closing, by staying idle too long, or when their
 * account changes. Failures are counted under the name and under the address, and past a free
 * number they impose a growing wait, which a sign-in should ask for before checking a password and
 * report on afterwards.
 */
#include "web_sessions.h"

#include <algorithm>

#include "password_hash.h"

namespace {

// A name no user can have still counts, by its first bytes: a stranger's long names fill nothing.
std::string NameKey(const std::string& Name) {
    constexpr size_t KeptBytes = 64;
    return "nom " + Name.substr(0, KeptBytes);
}
// The prefixes keep names and addresses apart in the one map of failures: a user name spelled like
// an address has its own count.
std::string AddressKey(const std::string& Address) {
    return "adresse " + Address;
}

// A name or an address that stopped failing for this long starts again from nothing.
constexpr std::chrono::hours FailuresKept{1};

} // namespace

TWebSessions::TWebSessions(std::chrono::seconds IdleLimit, TClock Now)
    : fIdleLimit(IdleLimit), fNow(std::move(Now)) {}

// Sessions left idle are cleared here, since those nobody comes back with would never meet the
// check in Use. The reference returned points into the map and is good only while the session
// stays open.
const TWebSession& TWebSessions::Open(const TUserAccount& Account) {
    DropIdle();
    TWebSession session{RandomToken(), RandomToken(), Account.Name, Account.Role,
                        Account.Hash,  fNow(),        fNextSerial++};
    // Copied first, because the session that holds the id is moved in the same call that needs it
    // as the key.
    const std::string id = session.Id;
    return fSessions.insert_or_assign(id, std::move(session)).first->second;
}

// An idle session is erased when it is asked for; one idle for exactly the limit is still good.
// With MarkUsed false the session is found without its idle time starting again. The pointer must
// not be kept past a call that may erase the session.
const TWebSession* TWebSessions::Use(const std::string& Id, bool MarkUsed) {
    const auto found = fSessions.find(Id);
    if (found == fSessions.end()) {
        return nullptr;
    }
    const auto now = fNow();
    if (now - found->second.LastUsed > fIdleLimit) {
        fSessions.erase(found);
        return nullptr;
    }
    if (MarkUsed) {
        found->second.LastUsed = now;
    }
    return &found->second;
}

void TWebSessions::Close(const std::string& Id) {
    fSessions.erase(Id);
}

// A session carries the hash and role its account had at sign-in. If the account is gone, or
// either value differs now, the session ends, so a new password or role takes effect without
// waiting for the idle limit.
void TWebSessions::Follow(const TUserAccounts& Accounts) {
    std::erase_if(fSessions, [&Accounts](const auto& Entry) {
        const TUserAccount* account = Accounts.Find(Entry.second.Name);
        return account == nullptr || account->Hash != Entry.second.Hash || account->Role != Entry.second.Role;
    });
}

void TWebSessions::DropIdle() {
    const auto now = fNow();
    std::erase_if(fSessions, [&](const auto& Entry) { return now - Entry.second.LastUsed > fIdleLimit; });
}

std::optional<std::chrono::seconds> TWebSessions::WaitBeforeSignIn(const std::string& Name,
                                                                   const std::string& Address) {
    const std::optional<std::chrono::seconds> byName = WaitFor(NameKey(Name));
    const std::optional<std::chrono::seconds> byAddress = WaitFor(AddressKey(Address));
    if (!byName) {
        return byAddress;
    }
    // With both waits running, the longer one holds.
    return byAddress ? std::max(*byName, *byAddress) : byName;
}

std::optional<std::chrono::seconds> TWebSessions::WaitFor(const std::string& Key) {
    const auto found = fFailures.find(Key);
    if (found == fFailures.end() || found->second.Count < FreeFailures) {
        return std::nullopt;
    }
    // The wait is 1 second at FreeFailures and doubles with each further failure: three more give
    // 1 << 3, or 8 seconds, up to MaxWait. Capping the doublings at 10 keeps the shift in range
    // however high the count goes.
    const int doublings = std::min(found->second.Count - FreeFailures, 10);
    const std::chrono::seconds wait = std::min(MaxWait, std::chrono::seconds(1LL << doublings));
    const auto elapsed = fNow() - found->second.Last;
    if (elapsed >= wait) {
        return std::nullopt;
    }
    // Rounded up, so that whoever waits the seconds given is not refused again for a fraction: 2.3
    // seconds left gives 3.
    return std::max(std::chrono::seconds(1), std::chrono::ceil<std::chrono::seconds>(wait - elapsed));
}

void TWebSessions::SignInFailed(const std::string& Name, const std::string& Address) {
    DropOldFailures();
    Failed(NameKey(Name));
    Failed(AddressKey(Address));
}

void TWebSessions::Failed(const std::string& Key) {
    // A key not seen before gets its entry here; the wait runs from the latest failure, not the
    // first.
    TFailures& failures = fFailures[Key];
    ++failures.Count;
    failures.Last = fNow();
}

void TWebSessions::SignInSucceeded(const std::string& Name, const std::string& Address) {
    fFailures.erase(NameKey(Name));
    fFailures.erase(AddressKey(Address));
}

// Runs at each new failure, which is when the map can grow. Entries left until then impose no
// wait, as the longest one, 1024 seconds, is shorter than the hour they are kept.
void TWebSessions::DropOldFailures() {
    const auto now = fNow();
    std::erase_if(fFailures, [&](const auto& Entry) { return now - Entry.second.Last > FailuresKept; });
}
