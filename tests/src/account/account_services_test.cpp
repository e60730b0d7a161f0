/*
 * Checks the account calls around a session: password reset, registration, legal documents, e-mail
 * verification, the management snapshot and the Play Games link. The first group cans an answer on
 * the double, awaits one call and compares the last request or the request count, the latter
 * proving that a refused call sent nothing. The Play Games tests work through signals instead: the
 * account asks the fake bridge for a code, the test emits one under the attempt id it was given,
 * and the outcome arrives on a signal that the fixture records. Deadlines pass only when a test
 * advances the fake clock.
 */
#include <gtest/gtest.h>

#include "tests/src/account/account_harness.hpp"

namespace {

using engine::Json;
using tumblo::testing::AccountDouble;
using tumblo::testing::LEGAL_ORIGIN;

// Adds builders for legal documents in the list form; docs() from the base gives the object form
// that the account hands back and takes as input.
class AccountServices : public tumblo::testing::AccountTest {
 protected:
  // The key naming the kind is a parameter because the account accepts "kind", "document_type" and
  // "type".
  static Json doc(const char* kind_key, const char* kind, const char* version,
                  const std::string& url) {
    return {{kind_key, kind}, {"version", version}, {"url", url}};
  }
  // Builds an address under the configured legal origin, the only origin the account accepts for
  // documents.
  std::string url(const char* path) { return std::string(LEGAL_ORIGIN) + path; }
};

TEST_F(AccountServices, SignedOutRequestsNeedAnEmptyStore) {
  const std::string proof(43, 'p');
  // Desktop: no store, so nothing is sent.
  boot(std::nullopt, false);
  // The address is fine and only the store is missing. Without one, each of these four calls gives
  // false before the network is touched.
  EXPECT_FALSE(await(account->request_password_reset("a@b.c")));
  EXPECT_FALSE(await(account->confirm_password_reset(proof, "pw")));
  EXPECT_FALSE(await(account->request_registration("a@b.c", true)));
  EXPECT_FALSE(await(account->confirm_registration(proof, "u", "pw", docs(), true, true)));
  EXPECT_TRUE(svc.requests().empty());
  svc.can("GET /v1/legal/documents", 200,
          Json{{"documents",
                {doc("kind", "terms", "t1", url("/t")), doc("kind", "privacy", "p1", url("/p"))}}});
  // Reading the legal documents needs no store, so this works where the calls above are refused.
  EXPECT_FALSE(await(account->registration_documents()).empty());
  // With an empty store they are sent, stripped.
  boot();
  svc.can("POST /v1/auth/password/forgot", 202, Json::object());
  EXPECT_TRUE(await(account->request_password_reset("  a@b.c \n")));
  EXPECT_EQ(svc.requests().back().json(), (Json{{"email", "a@b.c"}}));
  svc.can("POST /v1/auth/password/reset", 200, Json::object());
  // The proof is stripped of the blanks around it but the password is sent as typed: the space
  // after "my pw " must survive.
  EXPECT_TRUE(await(account->confirm_password_reset("  " + proof + " ", "my pw ")));
  EXPECT_EQ(svc.requests().back().json(), (Json{{"proof", proof}, {"password", "my pw "}}));
  svc.can("POST /v1/auth/register/confirm", 201, Json::object());
  // The username is stripped as well. The versions in the body come from the documents passed in,
  // t-3 and p-2.
  EXPECT_TRUE(await(account->confirm_registration(proof, " rina ", "pw", docs(), true, true)));
  EXPECT_EQ(svc.requests().back().json(), (Json{{"proof", proof},
                                                {"username", "rina"},
                                                {"password", "pw"},
                                                {"consent", true},
                                                {"terms_version", "t-3"},
                                                {"privacy_version", "p-2"},
                                                {"accept_terms", true},
                                                {"acknowledge_privacy", true}}));
  // Bad proofs and missing consent send nothing.
  const size_t sent = svc.requests().size();
  // A proof has exactly 43 characters from the URL-safe alphabet. The first two are one short and
  // one long; the last two have the right length but end in "+" or "/".
  for (const std::string& bad : {std::string(42, 'p'), std::string(44, 'p'),
                                 std::string(42, 'p') + "+", std::string(42, 'p') + "/"})
    EXPECT_FALSE(await(account->confirm_password_reset(bad, "pw"))) << bad;
  EXPECT_FALSE(await(account->confirm_registration(proof, "u", "pw", docs(), true, false)));
  EXPECT_FALSE(await(account->request_registration("a@b.c", false)));
  // Both consents are given, but accepting the legal documents needs a session and none is held
  // here.
  EXPECT_FALSE(await(account->accept_current_legal(docs(), true, true)));
  EXPECT_EQ(svc.requests().size(), sent);
  // While a session is held, nothing signed out is sent either.
  sign_in_user();
  // Counted after the sign-in, whose own requests would otherwise hide whether the calls below
  // sent something.
  const size_t online = svc.requests().size();
  EXPECT_FALSE(await(account->request_password_reset("a@b.c")));
  EXPECT_FALSE(await(account->request_registration("a@b.c", true)));
  EXPECT_EQ(svc.requests().size(), online);
  EXPECT_EQ(account->state(), "online");
}

TEST_F(AccountServices, LegalDocumentsAreCheckedAsAWhole) {
  boot();
  // One shape of the "documents" value, and whether the account may accept it.
  struct Case {
    const char* what;
    Json documents;
    bool ok;
  };
  // The first three are different spellings of the same two documents. Each of the others has one
  // defect and must be refused as a whole: a duplicate, a missing version, a wrong origin, a
  // missing document or a wrong type. The host that merely begins with the legal origin shows that
  // comparing the prefix alone would not do.
  const Case cases[] = {
      {"list with a third kind",
       Json::array({doc("kind", "terms", "t1", url("/t")), doc("kind", "cookies", "c", "x"),
                    doc("kind", "privacy", "p1", url("/p"))}),
       true},
      {"object form",
       {{"terms", {{"version", "t1"}, {"url", url("/t")}}},
        {"privacy", {{"version", "p1"}, {"url", url("/p")}}},
        {"other", 5}},
       true},
      {"other kind keys",
       Json::array({doc("document_type", "terms", "t1", url("/t")),
                    doc("type", "privacy", "p1", url("/p"))}),
       true},
      {"terms twice",
       Json::array({doc("kind", "terms", "t1", url("/t")), doc("kind", "terms", "t2", url("/t")),
                    doc("kind", "privacy", "p1", url("/p"))}),
       false},
      {"terms without version",
       Json::array(
           {Json{{"kind", "terms"}, {"url", url("/t")}}, doc("kind", "privacy", "p1", url("/p"))}),
       false},
      {"foreign privacy",
       Json::array({doc("kind", "terms", "t1", url("/t")),
                    doc("kind", "privacy", "p1", "https://evil.example.test/p")}),
       false},
      {"plain http",
       Json::array({doc("kind", "terms", "t1", url("/t")),
                    doc("kind", "privacy", "p1", "http://legal.example.test/p")}),
       false},
      {"origin as a prefix of another host",
       Json::array({doc("kind", "terms", "t1", url("/t")),
                    doc("kind", "privacy", "p1", std::string(LEGAL_ORIGIN) + ".evil/p")}),
       false},
      {"terms alone", Json::array({doc("kind", "terms", "t1", url("/t"))}), false},
      {"not a list", "terms", false},
  };
  // The three accepted forms end in this one object. Extra kinds and the key that named the kind
  // are dropped.
  const Json expected = {{"terms", {{"version", "t1"}, {"url", url("/t")}}},
                         {"privacy", {{"version", "p1"}, {"url", url("/p")}}}};
  for (const Case& c : cases) {
    svc.can("GET /v1/legal/documents", 200, Json{{"documents", c.documents}});
    Json got = await(account->registration_documents());
    if (c.ok) {
      EXPECT_EQ(got, expected) << c.what;
    } else {
      // One bad document empties the whole result, so a caller does not get valid terms without
      // valid privacy.
      EXPECT_TRUE(got.empty()) << c.what;
    }
  }
  // A second call while the first waits is refused at once.
  AccountDouble::Canned slow;
  // The double keeps this answer back until release(), which leaves the first call open for as
  // long as the test needs.
  slow.hold = true;
  svc.can("GET /v1/legal/documents", slow);
  auto first = account->registration_documents();
  // Waits until the request has reached the double, so the second call really meets one in flight.
  ASSERT_TRUE(pump_until([&] { return svc.held_count() == 1; }));
  auto second = account->registration_documents();
  // Ready without a single frame in between: the refusal is immediate and does not queue behind
  // the first call.
  EXPECT_TRUE(second.ready());
  EXPECT_TRUE(second.value()->empty());
  svc.release();
  // Lets the first call finish before the fixture is torn down; its value does not matter here.
  await(std::move(first));
}

TEST_F(AccountServices, EmailVerificationAndTheManagementSnapshot) {
  sign_in_user();
  {
    // The double's users are guarded by its mutex, so they are changed under it. The braces
    // release it before the next request is awaited.
    std::lock_guard<std::mutex> lock(svc.mu);
    svc.users.begin()->second.email_verified = false;
  }
  // The account holds its own copy of the profile, so the change on the double has to be fetched
  // before the verification calls.
  EXPECT_TRUE(await(account->refresh_session()));
  svc.can("POST /v1/auth/email/verify/request", 202, Json::object());
  EXPECT_TRUE(await(account->request_email_verification()));
  svc.can("POST /v1/auth/email/verify/confirm", 200, Json::object());
  EXPECT_TRUE(await(account->confirm_email_verification(" " + std::string(43, 'v') + " ")));
  EXPECT_EQ(svc.requests().back().json(), (Json{{"proof", std::string(43, 'v')}}));
  // The confirm answer is canned and leaves the double's user unverified. The profile must go on
  // saying so, rather than be flipped because the call succeeded.
  EXPECT_FALSE(account->get_profile()["email_verified"].get<bool>());
  EXPECT_FALSE(await(account->confirm_email_verification(std::string(42, 'v'))));
  svc.can("GET /v1/account/methods", 200, Json{{"methods", {{"qev_password", true}}}});
  // The snapshot needs both answers: with the legal status failing, the methods already received
  // are not returned either.
  svc.can("GET /v1/account/legal/status", 500, Json::object());
  EXPECT_TRUE(await(account->account_management_snapshot()).empty());
  // An answer without the "methods" key still counts, and that half becomes an empty object.
  svc.can("GET /v1/account/methods", 200, Json{{"other", 1}});
  svc.can("GET /v1/account/legal/status", 200, Json{{"complete", true}});
  EXPECT_EQ(await(account->account_management_snapshot()),
            (Json{{"methods", Json::object()}, {"legal", {{"complete", true}}}}));
  // Neither the malformed proof nor the failed snapshot may cost the session or leave a message
  // behind.
  EXPECT_EQ(account->state(), "online");
  EXPECT_EQ(account->last_error(), "");
}

TEST_F(AccountServices, GuestsGetNoEmailVerification) {
  boot();
  ASSERT_TRUE(await(account->create_guest(docs(), true, true)));
  // Taken after the guest creation, so that only requests from the two calls below would raise it.
  const size_t sent = svc.requests().size();
  EXPECT_FALSE(await(account->request_email_verification()));
  // The proof is well formed, so it is the guest account that causes the refusal.
  EXPECT_FALSE(await(account->confirm_email_verification(std::string(43, 'v'))));
  EXPECT_EQ(svc.requests().size(), sent);
}

class PlayGamesLink : public tumblo::testing::AccountTest {
 protected:
  // The base must run first, as it starts the double that the sign-in talks to. The signal is
  // connected to this one account, so a test that boots again would have to connect again.
  void SetUp() override {
    AccountTest::SetUp();
    sign_in_user();
    account->play_games_link_finished.connect([this](std::string o) { outcomes.push_back(o); });
  }
  // Reports in order of arrival; its size shows whether an attempt reported once, twice or not at
  // all.
  std::vector<std::string> outcomes;
};

TEST_F(PlayGamesLink, OneAttemptAtATimeAndTheAnswerReports) {
  ASSERT_TRUE(account->play_games_available());
  account->link_play_games();
  // Ignored while the first attempt is open: the bridge sees one request, not two.
  account->link_play_games();
  ASSERT_EQ(play->attempts.size(), 1u);
  // The attempt id has the same form as a token. It ties a code from the bridge to the attempt
  // that asked for it.
  EXPECT_TRUE(tumblo::valid_token(Json(play->attempts[0])));
  svc.can("POST /v1/game/play-games/link", 200, Json{{"outcome", "linked"}});
  play->play_games_code.emit(play->attempts[0], "server-code");
  ASSERT_TRUE(pump_until([&] { return !outcomes.empty(); }));
  EXPECT_EQ(outcomes, std::vector<std::string>{"linked"});
  EXPECT_EQ(svc.requests_to("/v1/game/play-games/link").back().json(),
            (Json{{"code", "server-code"}}));
  // 95 s is past the 90 s limit of an attempt, so a timer left running would add a second outcome
  // here.
  tree.advance(95.0);
  EXPECT_EQ(outcomes.size(), 1u) << "the timer stays quiet after a report";
  // An empty code (the sheet was closed) reports at once, without a request.
  account->link_play_games();
  // The first attempt has reported, so a new one may start, under its own id.
  ASSERT_EQ(play->attempts.size(), 2u);
  play->play_games_code.emit(play->attempts[1], "");
  settle();
  EXPECT_EQ(outcomes.back(), "unavailable");
  EXPECT_EQ(svc.count("/v1/game/play-games/link"), 1u);
  // A foreign attempt id is ignored.
  account->link_play_games();
  play->play_games_code.emit("someone-else", "code");
  settle();
  // Still the two earlier reports: the foreign code neither ends the open attempt nor sends a
  // request.
  EXPECT_EQ(outcomes.size(), 2u);
}

TEST_F(PlayGamesLink, SilenceTimesOutAndALateCodeIsIgnored) {
  account->link_play_games();
  // 89 s is just inside the limit; 89 + 1.5 = 90.5 s is past it, and the attempt reports
  // "unavailable" by itself.
  tree.advance(89.0);
  EXPECT_TRUE(outcomes.empty());
  tree.advance(1.5);
  EXPECT_EQ(outcomes, std::vector<std::string>{"unavailable"});
  // The id is the right one but its attempt is over, so the code is dropped without a second
  // report or a request.
  play->play_games_code.emit(play->attempts[0], "late");
  settle();
  EXPECT_EQ(outcomes.size(), 1u);
  EXPECT_EQ(svc.count("/v1/game/play-games/link"), 0u);
}

TEST_F(PlayGamesLink, ACodePostedNearTheDeadlineIsReportedByItsAnswer) {
  account->link_play_games();
  tree.advance(89.5);
  AccountDouble::Canned late;
  // Holding the answer keeps the POST open while the clock passes the deadline.
  late.hold = true;
  late.body = Json{{"outcome", "linked"}}.dump();
  svc.can("POST /v1/game/play-games/link", late);
  play->play_games_code.emit(play->attempts[0], "code");
  ASSERT_TRUE(pump_until([&] { return svc.held_count() == 1; }));
  tree.advance(2.0);  // the 90 s pass while the POST waits
  // At 89.5 + 2 = 91.5 s the time is up, yet nothing is reported: once the code is posted, the
  // answer decides. Reporting "unavailable" here would contradict the "linked" that follows.
  EXPECT_TRUE(outcomes.empty());
  svc.release();
  ASSERT_TRUE(pump_until([&] { return !outcomes.empty(); }));
  EXPECT_EQ(outcomes, std::vector<std::string>{"linked"});
}

TEST_F(PlayGamesLink, ASignOutSuppressesTheReport) {
  account->link_play_games();
  // The sign-out comes while the attempt is open. The code and then the passed deadline are both
  // tried afterwards, since either one could report by mistake.
  EXPECT_TRUE(await(account->logout()));
  play->play_games_code.emit(play->attempts[0], "code");
  tree.advance(91.0);
  settle();
  EXPECT_TRUE(outcomes.empty());
  EXPECT_EQ(svc.count("/v1/game/play-games/link"), 0u);
}

TEST(PlayGamesConfig, NoClientIdMeansUnavailable) {
  tumblo::AccountConfig c;
  c.endpoint = "https://api.example.test";
  // The bridge is present and only the client id is missing, so the bridge alone does not make
  // Play Games available. Nothing is sent, so the account needs neither a tree nor the double.
  tumblo::QevAccount acct(c, nullptr, nullptr, std::make_unique<tumblo::testing::FakePlayGames>());
  EXPECT_FALSE(acct.play_games_available());
}

}  // namespace
