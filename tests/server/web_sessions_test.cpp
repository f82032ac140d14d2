/*
 * Checks how long a signed-in session lives and how long a user must wait after failed sign-ins.
 * TWebSessions gets its time from a function that reads fNow, so a test moves the clock by adding
 * to that field and never sleeps. Sessions end by idleness, by Close, or through Follow, which
 * compares them with the current accounts.
 */
#include <gtest/gtest.h>

#include "web/web_sessions.h"

namespace {

using namespace std::chrono_literals;

class WebSessionsTest : public testing::Test {
protected:
    std::chrono::steady_clock::time_point fNow{};
    // The function reads fNow again at each call, so a later change of the field is seen at once.
    // 1800 seconds is the idle time allowed.
    TWebSessions fSessions{1800s, [this] { return fNow; }};
    TUserAccount fAmina{"amina", TUserRole::Saisie, "$argon2id$un"};
};

} // namespace

TEST_F(WebSessionsTest, ASessionLastsWhileItIsUsedAndEndsIdleOrClosed) {
    const TWebSession session = fSessions.Open(fAmina);
    EXPECT_EQ(session.Id.size(), 64U);
    EXPECT_NE(session.Id, session.Csrf);
    EXPECT_NE(fSessions.Open(fAmina).Id, session.Id);
    fNow += 1799s;
    ASSERT_NE(fSessions.Use(session.Id), nullptr);
    // 3598 seconds have now passed since the session was opened, more than the limit. It is still
    // valid only because the Use before this one started the idle time afresh.
    fNow += 1799s;
    ASSERT_NE(fSessions.Use(session.Id), nullptr);
    fNow += 1801s;
    EXPECT_EQ(fSessions.Use(session.Id), nullptr);

    const std::string closed = fSessions.Open(fAmina).Id;
    fSessions.Close(closed);
    EXPECT_EQ(fSessions.Use(closed), nullptr);
    EXPECT_EQ(fSessions.Use(""), nullptr);
}

TEST_F(WebSessionsTest, ANewPasswordARoleChangeOrARemovalEndsTheUsersSessions) {
    const std::string id = fSessions.Open(fAmina).Id;
    // Filled with Put alone and never loaded, so no file is needed.
    TUserAccounts accounts("absent.txt");
    accounts.Put(fAmina);
    fSessions.Follow(accounts);
    EXPECT_NE(fSessions.Use(id), nullptr);
    // Only the role differs from the account the session was opened with, and the hash is the
    // same.
    accounts.Put({"amina", TUserRole::Lecture, fAmina.Hash});
    fSessions.Follow(accounts);
    EXPECT_EQ(fSessions.Use(id), nullptr);

    const std::string again = fSessions.Open(fAmina).Id;
    // The role is again that of the new session, so the hash alone is what ends it.
    accounts.Put({"amina", TUserRole::Saisie, "$argon2id$deux"});
    fSessions.Follow(accounts);
    EXPECT_EQ(fSessions.Use(again), nullptr);
}

// Five failures are free; then each makes the wait twice as long, for the name and for the address.
TEST_F(WebSessionsTest, FailedSignInsMakeTheNextWaitLongerEachTime) {
    for (int i = 0; i < TWebSessions::FreeFailures; ++i) {
        EXPECT_EQ(fSessions.WaitBeforeSignIn("amina", "10.0.0.1"), std::nullopt);
        fSessions.SignInFailed("amina", "10.0.0.1");
    }
    // Failures are counted for the name and for the address separately. Either one is enough to
    // impose the wait, while another name from another address is not held back.
    EXPECT_EQ(fSessions.WaitBeforeSignIn("amina", "10.0.0.2"), 1s);
    EXPECT_EQ(fSessions.WaitBeforeSignIn("paul", "10.0.0.1"), 1s);
    EXPECT_EQ(fSessions.WaitBeforeSignIn("paul", "10.0.0.2"), std::nullopt);
    fNow += 1s;
    EXPECT_EQ(fSessions.WaitBeforeSignIn("amina", "10.0.0.1"), std::nullopt);
    // One failure past the free ones gives 2 seconds instead of 1.
    fSessions.SignInFailed("amina", "10.0.0.1");
    EXPECT_EQ(fSessions.WaitBeforeSignIn("amina", "10.0.0.1"), 2s);
    // Doubling twenty more times would give a wait of many days, so the result must stop at
    // MaxWait.
    for (int i = 0; i < 20; ++i) {
        fSessions.SignInFailed("amina", "10.0.0.1");
    }
    EXPECT_EQ(fSessions.WaitBeforeSignIn("amina", "10.0.0.1"), TWebSessions::MaxWait);
    // A success clears the count of failures at once, without waiting for the time to run out.
    fSessions.SignInSucceeded("amina", "10.0.0.1");
    EXPECT_EQ(fSessions.WaitBeforeSignIn("amina", "10.0.0.1"), std::nullopt);
}
