/*
 * Drives a QevAccount through guest linking, Google sign-in, Google linking and unlinking, with
 * the account double answering over HTTP and fakes standing in for the session store and the
 * Google sheet. Endpoints that matter to a case get a canned answer first, then the account call
 * starts and the harness pumps frames until its future is ready. Calls that open the Google sheet
 * need a second hand: the future is kept, the sheet is answered through the fake bridge, and only
 * then is the future awaited. Results are read from three sides: account state and message,
 * requests received by the double, and the order of store writes.
 */
#include <gtest/gtest.h>

#include "tests/src/account/account_harness.hpp"

namespace {

using engine::Json;
using tumblo::testing::AccountDouble;
using tumblo::testing::writes;
using Calls = std::vector<std::string>;

// Works on the account, double and fakes owned by the base fixture. Each boot() replaces the
// account and its bridges, so pointers such as google and store must be read again after it.
class AccountLinking : public tumblo::testing::AccountTest {
 protected:
  // Boots, creates a guest through the account and returns a copy of the first guest found on the
  // double. The copy is taken under the double's lock, and changing it does not change the double;
  // give_login() does that. Without a guest it returns a blank user.
  AccountDouble::User guest() {
    boot();
    EXPECT_TRUE(await(account->create_guest(docs(), true, true)));
    std::lock_guard<std::mutex> lock(svc.mu);
    for (auto& [id, u] : svc.users)
      if (u.is_guest) return u;
    return {};
  }
  // Writes the login straight onto the double's user, because a canned link answer is only a reply
  // and the sign-in that follows is checked against the double's users. The id has to exist
  // already, since indexing would otherwise add a blank user.
  void give_login(const std::string& id, const std::string& email, const std::string& pw) {
    std::lock_guard<std::mutex> lock(svc.mu);
    svc.users[id].email = email;
    svc.users[id].password = pw;
  }
  // Both values have 43 characters but different letters, so a request that mixed up nonce and
  // secret would show in the comparisons.
  Json challenge() {
    return {{"nonce", std::string(43, 'n')}, {"challenge_secret", std::string(43, 'c')}};
  }
  /// Answers the Google sheet once it has been asked.
  void answer_google(const std::string& status, const std::string& token) {
    // The result may be emitted only once the account has opened the sheet, which happens some
    // frames after the call, when the challenge has come back. A nonce left from an earlier
    // attempt would satisfy this at once, so a test with two attempts clears the list in between.
    ASSERT_TRUE(pump_until([&] { return !google->nonces.empty(); }));
    google->google_result.emit(status, token);
  }
  // 15 characters is the shortest password the guest link accepts; the next test shows 14 being
  // refused.
  const std::string password = std::string(15, 'x');
};

TEST_F(AccountLinking, AvailabilityOfGoogle) {
  auto cfg = config();
  // Differs from the harness's client id in its ending, example.com in place of
  // apps.googleusercontent.com, and that is enough to make Google sign-in unavailable.
  cfg.google_web_client_id = "123-abc.example.com";
  boot(cfg);
  EXPECT_FALSE(account->google_sign_in_available());
  // A linked Google account gives no way to confirm a deletion while Google sign-in itself cannot
  // be used.
  EXPECT_TRUE(account->deletion_methods({{"google_linked", true}}).empty());
  boot();
  EXPECT_TRUE(account->google_sign_in_available());
  store->put({{"state", "refresh_pending"}, {"id", "x"}, {"uid", "y"}});
  account->_finish(false);
  EXPECT_TRUE(account->google_sign_in_available());
  // Blocked storage: only the pending form stays available.
  ASSERT_FALSE(await(account->restore_session()));
  ASSERT_TRUE(account->storage_blocked());
  EXPECT_TRUE(account->google_sign_in_available());
  // Only the stored record changes here, from refresh_pending to empty. The answer for blocked
  // storage therefore depends on the record as well as on the blocked flag.
  store->put({{"state", "empty"}});
  EXPECT_FALSE(account->google_sign_in_available());
}

TEST_F(AccountLinking, GuestLinkKeepsTheIdentityAndSignsInAgain) {
  auto g = guest();
  svc.can("POST /v1/auth/guest/link/request", 202, Json::object());
  // The spaces around the address must be gone from the request body checked below.
  EXPECT_TRUE(await(account->request_guest_link(" g@example.test ", true)));
  EXPECT_EQ(svc.requests().back().json(), (Json{{"email", "g@example.test"}, {"consent", true}}));
  EXPECT_EQ(account->state(), "online");
  const std::string proof(43, 'p');
  const size_t sent = svc.requests().size();
  // 14 and 129 lie just outside the accepted length of 15 to 128, and both are refused before a
  // request is sent.
  for (const std::string& pw : {std::string(14, 'x'), std::string(129, 'x')})
    EXPECT_FALSE(
        await(account->confirm_guest_link("g@example.test", proof, pw, docs(), true, true)));
  EXPECT_EQ(svc.requests().size(), sent);
  // Must come before the confirm: once the link is confirmed the account signs in again with this
  // address and password. 128 is the upper length limit, still accepted.
  give_login(g.id, "g@example.test", std::string(128, 'x'));
  svc.can("POST /v1/auth/guest/link/confirm", 200, Json{{"status", "linked"}});
  // Drops the calls made by the guest creation, so that the list below holds just those of the
  // link.
  store->calls.clear();
  EXPECT_TRUE(await(account->confirm_guest_link("g@example.test", proof, std::string(128, 'x'),
                                                docs(), true, true)));
  // beginRefresh comes first so that a re-login that fails or is cut off leaves a pending record
  // behind; the new tokens are then staged, and saved last.
  EXPECT_EQ(writes(store->calls), (Calls{"beginRefresh", "stageSession", "saveSession"}));
  // The link must keep the guest's public uid rather than move the player to a new account.
  EXPECT_EQ(engine::str_of(account->get_profile(), "public_uid"), g.uid);
  EXPECT_FALSE(account->storage_blocked());
  EXPECT_EQ(account->state(), "online");
}

TEST_F(AccountLinking, AFailedReLoginIsRecoveredByPassword) {
  auto g = guest();
  svc.can("POST /v1/auth/guest/link/confirm", 200, Json{{"status", "linked"}});
  // The link itself succeeds and only the sign-in after it is refused. The guest session is then
  // no longer usable, so the account has to report an error although the server did link.
  svc.can("POST /v1/auth/login", 401, Json::object());
  EXPECT_FALSE(await(account->confirm_guest_link("g@example.test", std::string(43, 'p'), password,
                                                 docs(), true, true)));
  EXPECT_EQ(account->state(), "error");
  EXPECT_TRUE(account->storage_blocked());
  EXPECT_EQ(account->last_error(), "Masuk kembali ke akun yang sama diperlukan.");
  // The record stays pending instead of being cleared, which is what lets a later password sign-in
  // finish the job.
  EXPECT_EQ(engine::str_of(store->record(), "state"), "refresh_pending");
  // From here on the double accepts the login, as if the player tried again after the refusal.
  give_login(g.id, "g@example.test", password);
  boot();  // even after a restart
  // Blocked storage refuses a sign-in over a ready record, but a refresh_pending record lets the
  // password sign-in through. The id must be that of the guest.
  EXPECT_TRUE(await(account->login_qev("g@example.test", password)));
  EXPECT_EQ(engine::str_of(account->get_profile(), "id"), g.id);
  EXPECT_EQ(account->state(), "online");
}

TEST_F(AccountLinking, AReLoginIntoAnotherAccountIsRejected) {
  auto g = guest();
  AccountDouble::User other;
  other.id = "9a2b8c1d-0000-4000-8000-000000000001";
  other.uid = "5555555555";
  other.email = "g@example.test";
  other.password = password;
  // The address belongs to this second user while the guest has no login on the double, so the
  // sign-in after the link lands in the wrong account.
  svc.add_user(other);
  svc.can("POST /v1/auth/guest/link/confirm", 200, Json{{"status", "linked"}});
  store->calls.clear();
  EXPECT_FALSE(await(account->confirm_guest_link("g@example.test", std::string(43, 'p'), password,
                                                 docs(), true, true)));
  EXPECT_EQ(account->last_error(), "UID akun tidak dapat diverifikasi.");
  // The tokens are staged before the identity is known, so the mismatch has to be undone in the
  // store with rejectUnverifiedSession. saveSession must not appear in this list.
  EXPECT_EQ(writes(store->calls),
            (Calls{"beginRefresh", "stageSession", "rejectUnverifiedSession"}));
  EXPECT_TRUE(account->get_profile().empty());
}

TEST_F(AccountLinking, GoogleLinkOutcomes) {
  sign_in_user();
  // An empty password stops the link before the challenge is requested, so no sheet opens.
  EXPECT_FALSE(await(account->link_google("", docs(), true, true))) << "needs the password";
  EXPECT_TRUE(svc.requests_to("/v1/auth/qev/link/google/challenge").empty());
  svc.can("POST /v1/auth/qev/link/google/challenge", 201, challenge());
  // Status 200 alone is not a confirmation: the body has to say "linked", and "pending" counts as
  // unconfirmed.
  svc.can("POST /v1/auth/qev/link/google/confirm", 200, Json{{"status", "pending"}});
  // The future is kept rather than awaited, because it cannot become ready until the sheet has
  // been answered on the next line.
  auto f = account->link_google("pw", docs(), true, true);
  answer_google("ok", "id-token");
  EXPECT_FALSE(await(std::move(f)));
  EXPECT_EQ(account->last_error(), "Status pengaitan belum terkonfirmasi.");
  EXPECT_EQ(account->state(), "error");
  auto confirm = svc.requests_to("/v1/auth/qev/link/google/confirm").back().json();
  EXPECT_EQ(confirm["id_token"], "id-token");
  EXPECT_EQ(confirm["password"], "pw");
  // One nonce has to travel from the challenge to the sheet and back to the server in the confirm;
  // the next check covers the sheet's side.
  EXPECT_EQ(confirm["nonce"], std::string(43, 'n'));
  EXPECT_EQ(google->nonces.back(), std::string(43, 'n'));
}

TEST_F(AccountLinking, GoogleSignInFailsAtOnceOnACancelledSheetAndAfter125sOfSilence) {
  boot();
  svc.can("POST /v1/auth/google/challenge", 201, challenge());
  auto f = account->login_google(docs(), true, true);
  answer_google("cancelled", "");
  EXPECT_FALSE(await(std::move(f)));
  EXPECT_EQ(account->last_error(), "Google Sign-In belum berhasil.");
  EXPECT_EQ(svc.count("/v1/auth/google/login"), 0u);
  // Without this the wait below would end on the first attempt's nonce, before the second sheet is
  // open.
  google->nonces.clear();
  svc.can("POST /v1/auth/google/challenge", 201, challenge());
  auto g = account->login_google(docs(), true, true);
  ASSERT_TRUE(pump_until([&] { return !google->nonces.empty(); }));
  // The frames run by the helpers do not move the clock, so time passes only here: 124 s is still
  // within the limit, and 124 + 1.5 = 125.5 s is past 125.
  tree.advance(124.0);
  EXPECT_FALSE(g.ready());
  tree.advance(1.5);
  EXPECT_TRUE(g.ready());
  EXPECT_FALSE(*g.value());
  // The count covers both attempts. Only the timeout closes the sheet from the account's side; the
  // first sheet had already reported its own cancellation.
  EXPECT_EQ(google->cancels, 1);
  // A late answer changes nothing.
  google->google_result.emit("ok", "late");
  // Runs a few frames so that a login request wrongly started by the late answer would have time
  // to reach the double.
  settle();
  EXPECT_EQ(svc.count("/v1/auth/google/login"), 0u);
}

TEST_F(AccountLinking, GoogleSignInOverTheDouble) {
  AccountDouble::User u;
  u.id = "0f8fad5b-d9cb-469f-a165-70867728950e";
  u.uid = "4820193746";
  svc.add_user(u);
  boot();
  svc.can("POST /v1/auth/google/challenge", 201, challenge());
  // The login answer is canned but its tokens are issued by the double, so the requests the
  // account makes with them afterwards are accepted.
  auto [a, r] = svc.issue(u.id);
  svc.can("POST /v1/auth/google/login", 200,
          Json{{"token_type", "Bearer"}, {"access_token", a}, {"refresh_token", r}});
  auto f = account->login_google(docs(), true, true);
  answer_google("ok", "google-id-token");
  EXPECT_TRUE(await(std::move(f)));
  auto sent = svc.requests_to("/v1/auth/google/login").back().json();
  EXPECT_EQ(sent["id_token"], "google-id-token");
  // The secret goes back with the login request, while the sheet was given only the nonce.
  EXPECT_EQ(sent["challenge_secret"], std::string(43, 'c'));
  EXPECT_EQ(sent["terms_version"], "t-3");
  EXPECT_EQ(account->state(), "online");
}

TEST_F(AccountLinking, GoogleQevLinkNeedsAWellFormedNonce) {
  AccountDouble::User u;
  u.id = "0f8fad5b-d9cb-469f-a165-70867728950e";
  u.uid = "4820193746";
  u.email = "";
  svc.add_user(u);
  boot();
  auto [a, r] = svc.issue(u.id);
  svc.can("POST /v1/auth/login", 200,
          Json{{"token_type", "Bearer"}, {"access_token", a}, {"refresh_token", r}});
  ASSERT_TRUE(await(account->login_qev("google-only", "pw")));
  ASSERT_TRUE(account->google_qev_link_available());
  // A 202 with a 42-character nonce is still a failure, and the call then gives an empty string.
  // With 43 characters the nonce itself is the result.
  svc.can("POST /v1/auth/google/link/qev/request", 202, Json{{"nonce", std::string(42, 'n')}});
  EXPECT_EQ(await(account->request_google_qev_link("a@b.c", true)), "");
  svc.can("POST /v1/auth/google/link/qev/request", 202, Json{{"nonce", std::string(43, 'n')}});
  EXPECT_EQ(await(account->request_google_qev_link("a@b.c", true)), std::string(43, 'n'));
}

TEST_F(AccountLinking, UnlinkChecksTheMethodsFirst) {
  sign_in_user();
  // The server's own flag decides: with can_unlink_google false the account refuses and stays
  // online.
  svc.can("GET /v1/account/methods", 200, Json{{"methods", {{"can_unlink_google", false}}}});
  EXPECT_FALSE(await(account->unlink_google("pw", true)));
  EXPECT_EQ(account->last_error(), "Akun memerlukan metode login alternatif terverifikasi.");
  EXPECT_EQ(account->state(), "online");
  // A failed check has its own message, so the player can tell "not allowed" from "could not be
  // checked". Neither case may post the unlink.
  svc.can("GET /v1/account/methods", 500, Json::object());
  EXPECT_FALSE(await(account->unlink_google("pw", true)));
  EXPECT_EQ(account->last_error(), "Metode login belum dapat diperiksa.");
  EXPECT_EQ(svc.count("/v1/account/unlink/google"), 0u);
}

}  // namespace
