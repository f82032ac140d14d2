/*
 * Checks the two parts of the web server that answer through a callback: ServePage, which hands
 * out the built-in pages, and TChangeFeed, which tells waiting pages which clients have changed.
 * TCaught takes the place of the network connection and keeps the answer, so a test can tell
 * whether one was given and when. The feed works with numbers: a page sends the last number it
 * knows and receives the changes made since, or is told to read everything again.
 */
#include <gtest/gtest.h>

#include "support/qt_application.h"
#include "web/change_feed.h"
#include "web/web_pages.h"

namespace {

// The answer a handler gave at once, when it gave one.
struct TCaught {
    // Stays empty until the handler answers, which is how the tests see a path that was declined
    // or a page left waiting.
    std::optional<THttpAnswer> Answer;
    TRespond Respond() {
        // The callback keeps a pointer to this object, so the TCaught must live for as long as a
        // handler may still answer.
        return [this](THttpAnswer Given) { Answer = std::move(Given); };
    }
};

// Compares names exactly, capitals included, and gives the first match. An absent header gives an
// empty string, so the search for a policy below fails as it should.
std::string HeaderOf(const THttpAnswer& Answer, const std::string& Name) {
    for (const auto& [name, value] : Answer.Headers) {
        if (name == Name) {
            return value;
        }
    }
    return "";
}

} // namespace

TEST(WebPagesTest, ThePagesComeFromTheProgramWithTheirOwnPolicyAndNothingElseIs) {
    TQtApplicationForTests qt;
    struct TCase {
        std::string Method;
        std::string Path;
        bool Served;
        int Status;
        std::string Type;
    };
    // ServePage claims "/", the icon and what lies under /app/, where an unknown name gets a 404
    // and another method a 405. Paths with "..", plain or percent-encoded, count as unknown names.
    // Anything else, /index.html included, returns false without an answer, which leaves the call
    // to another handler.
    const std::vector<TCase> cases = {
        {"GET", "/", true, 200, "text/html; charset=utf-8"},
        {"GET", "/app/app.js", true, 200, "text/javascript; charset=utf-8"},
        {"GET", "/app/kestrune.css", true, 200, "text/css; charset=utf-8"},
        {"GET", "/favicon.ico", true, 200, "image/svg+xml"},
        {"POST", "/app/app.js", true, 405, ""},
        {"GET", "/app/absent.js", true, 404, ""},
        {"GET", "/app/../index.html", true, 404, ""},
        {"GET", "/app/%2E%2E%2Findex.html", true, 404, ""},
        {"GET", "/app/index.html/", true, 404, ""},
        {"GET", "/api/clients", false, 0, ""},
        {"GET", "/index.html", false, 0, ""},
    };
    for (const TCase& row : cases) {
        SCOPED_TRACE(row.Method + " " + row.Path);
        TCaught caught;
        THttpCall call{
            .Method = row.Method, .Path = row.Path, .Query = {}, .Body = {}, .Headers = {}, .Address = {}};
        EXPECT_EQ(ServePage(call, caught.Respond()), row.Served);
        // An answer must come exactly when the path is claimed. ASSERT stops the test here, since
        // the lines below read the answer without a check.
        ASSERT_EQ(caught.Answer.has_value(), row.Served);
        if (!row.Served) {
            continue;
        }
        EXPECT_EQ(caught.Answer->Status, row.Status);
        if (row.Status == 200) {
            EXPECT_EQ(caught.Answer->ContentType, row.Type);
            EXPECT_FALSE(caught.Answer->Body.empty());
            const std::string policy = HeaderOf(*caught.Answer, "Content-Security-Policy");
            EXPECT_NE(policy.find("script-src 'self'"), std::string::npos);
            // One search covers keywords such as 'unsafe-inline' and 'unsafe-eval' in any
            // directive.
            EXPECT_EQ(policy.find("unsafe"), std::string::npos);
        }
    }
}

TEST(ChangeFeedTest, APageWaitingIsToldTheClientsChangedSinceItsNumberOrToReadEverything) {
    TQtApplicationForTests qt;
    TChangeFeed feed;
    TCaught first;
    // A page without a number is answered at once, even when nothing has changed, so that it
    // learns where to start.
    feed.Wait(std::nullopt, first.Respond());
    ASSERT_TRUE(first.Answer);
    EXPECT_EQ(first.Answer->Body, R"({"numero":0,"clients":[],"tout":false})");

    TCaught waiting;
    // The page already knows number 0, the current one, so it is held until the next change, which
    // answers it from inside Changed.
    feed.Wait(0, waiting.Respond());
    EXPECT_FALSE(waiting.Answer);
    feed.Changed("0101");
    ASSERT_TRUE(waiting.Answer);
    EXPECT_EQ(waiting.Answer->Body, R"({"numero":1,"clients":["0101"],"tout":false})");

    feed.Changed("0202");
    feed.Changed("0101");
    TCaught behind;
    // Changes 2 and 3 came after number 1, so both are given, oldest first, and the page moves on
    // to 3.
    feed.Wait(1, behind.Respond());
    ASSERT_TRUE(behind.Answer);
    EXPECT_EQ(behind.Answer->Body, R"({"numero":3,"clients":["0202","0101"],"tout":false})");

    // A number from another run of the server, or older than the changes kept.
    TCaught ahead;
    // The feed stands at 3 and cannot know what a page at 7 has seen. It sends no list, only the
    // order to read everything.
    feed.Wait(7, ahead.Respond());
    ASSERT_TRUE(ahead.Answer);
    EXPECT_EQ(ahead.Answer->Body, R"({"numero":3,"clients":[],"tout":true})");
    // A page at 2 still needs change 3. As many further changes as the feed keeps push that one
    // out, so a list would have a gap.
    for (size_t i = 0; i < TChangeFeed::KeptChanges; ++i) {
        feed.Changed("0303");
    }
    TCaught old;
    feed.Wait(2, old.Respond());
    ASSERT_TRUE(old.Answer);
    EXPECT_NE(old.Answer->Body.find(R"("tout":true)"), std::string::npos);
}
