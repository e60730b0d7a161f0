/*
 * Checks account deletion from the client's side: which methods are offered, when a request is
 * refused, and how an unconfirmed deletion is followed up by status query, acknowledgement or
 * resumption. The secure store keeps the pending deletion across a restart, while the service
 * double decides whether the request is known and which tokens are valid. Tests of receipts,
 * acknowledgement and resumption begin with pending_deletion() and then change the double's
 * answers to steer the outcome.
 */
#include <gtest/gtest.h>

#include "engine/io/files.hpp"
#include "tests/src/account/account_harness.hpp"

namespace {

using engine::Json;
using tumblo::testing::AccountDouble;
using tumblo::testing::writes;
using Calls = std::vector<std::string>;

class AccountDeletion : public tumblo::testing::AccountTest {
 protected:
  /// Signs in and leaves a pending deletion whose confirmation was lost (status 500).
  AccountDouble::User pending_deletion() {
    auto u = sign_in_user();
    svc.can("POST /v1/account/deletion/confirm", 500, Json::object());
    // The client follows an unclear confirmation with a status query; answering that with 401
    // keeps the outcome unknown, so the request returns nothing. The flag is set back afterwards,
    // so tests start with a service that knows the request.
    svc.deletion_known = false;
    EXPECT_TRUE(await(account->request_account_deletion("qev", "pw", true)).empty());
    svc.deletion_known = true;
    EXPECT_TRUE(account->has_pending_deletion());
    return u;
  }
  static Json receipt(const char* status) {
    return {{"request_id", "3f2504e0-4f89-11d3-9a0c-0305e82c3301"}, {"status", status}};
  }
};

TEST_F(AccountDeletion, MethodsOffered) {
  boot();
  struct Case {
    Json methods;
    std::vector<std::string> offered;
  };
  // A password alone offers nothing until the email is verified, and the flags must be real
  // booleans: the string true is not enough.
  const Case cases[] = {
      {{{"is_guest", true}}, {"guest"}},
      {{{"qev_password", true}}, {}},
      {{{"qev_password", true}, {"qev_email_verified", true}, {"google_linked", true}},
       {"qev", "google"}},
      {{{"is_guest", "true"}}, {}},
      {Json::object(), {}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(account->deletion_methods(c.methods), c.offered) << c.methods;
}

TEST_F(AccountDeletion, RefusalsBeforeTheConfirmationChangeNothing) {
  sign_in_user();
  // The service answers for guest when qev was asked. The mismatch ends the request before the
  // store is written.
  svc.can("POST /v1/account/deletion/challenge", 201,
          Json{{"method", "guest"}, {"challenge", std::string(43, 'c')}});
  store->calls.clear();
  EXPECT_TRUE(await(account->request_account_deletion("qev", "pw", true)).empty());
  EXPECT_TRUE(writes(store->calls).empty());
  // An empty password, missing consent and an unknown method are refused locally, so the challenge
  // count stays at the one from the first call.
  EXPECT_TRUE(await(account->request_account_deletion("qev", "", true)).empty());
  EXPECT_TRUE(await(account->request_account_deletion("qev", "pw", false)).empty());
  EXPECT_TRUE(await(account->request_account_deletion("phone", "pw", true)).empty());
  EXPECT_EQ(svc.count("/v1/account/deletion/challenge"), 1u);
  // A wrong password: the store goes back, the session stays.
  svc.can("POST /v1/account/deletion/confirm", 401, Json{{"error", {{"code", "unauthorized"}}}});
  EXPECT_TRUE(await(account->request_account_deletion("qev", "wrong", true)).empty());
  // A 401 with the code unauthorized is a definite refusal, so the deletion noted in the store is
  // taken back and the account stays usable.
  EXPECT_EQ(writes(store->calls), (Calls{"beginDeletion", "cancelRejectedDeletion"}));
  EXPECT_EQ(account->state(), "online");
  EXPECT_FALSE(account->has_pending_deletion());
  // The challenge is random, so it is taken from the recorded request itself; the comparison pins
  // the other fields and rules out extra ones.
  EXPECT_EQ(svc.requests_to("/v1/account/deletion/confirm").back().json(),
            (Json{{"method", "qev"},
                  {"challenge",
                   svc.requests_to("/v1/account/deletion/confirm").back().json()["challenge"]},
                  {"consent", true},
                  {"credential", "wrong"}}));
}

TEST_F(AccountDeletion, AnUnknownOutcomeGoesOfflineAndAsksTheStatus) {
  sign_in_user();
  // A 401 with another code proves nothing about the deletion, so it is kept as pending and the
  // receipt comes from the status endpoint.
  svc.can("POST /v1/account/deletion/confirm", 401, Json{{"error", {{"code", "other"}}}});
  Json r = await(account->request_account_deletion("qev", "pw", true));
  EXPECT_EQ(r["status"], "pending");
  EXPECT_EQ(account->state(), "offline");
  EXPECT_TRUE(account->has_pending_deletion());
  // While a deletion is pending, neither restoring the session nor a new login may bring the
  // account back online.
  EXPECT_FALSE(await(account->restore_session()));
  EXPECT_FALSE(await(account->login_qev("rina@example.test", "correct horse battery")));
}

TEST_F(AccountDeletion, ReceiptsAreValidated) {
  pending_deletion();
  struct Case {
    Json body;
    bool valid;
  };
  const Case cases[] = {
      {receipt("pending"), true},
      {{{"request_id", "3F2504E0-4F89-11D3-9A0C-0305E82C3301"}, {"status", "completed"}}, true},
      {receipt("failed"), false},
      {{{"request_id", "nope"}, {"status", "pending"}}, false},
  };
  for (const Case& c : cases) {
    svc.can("POST /v1/account/deletion/status", 200, c.body);
    EXPECT_EQ(!await(account->account_deletion_status()).empty(), c.valid) << c.body;
  }
}

TEST_F(AccountDeletion, AcknowledgingACompletedDeletionClearsThatAccountOnly) {
  auto u = pending_deletion();
  const std::string mine = (folder / ("campaign-replay-" + u.uid + "-r1.json")).string();
  const std::string mine_tmp = mine + ".tmp";
  const std::string theirs = (folder / "campaign-replay-1111111111-r1.json").string();
  for (const auto& p : {mine, mine_tmp, theirs}) engine::write_file(p, "{}");
  // Still pending: no acknowledgement.
  Json r = await(account->account_deletion_status(true));
  EXPECT_EQ(r["status"], "pending");
  EXPECT_FALSE(r.contains("acknowledged"));
  EXPECT_TRUE(engine::exists(mine));
  svc.deletion_status = "completed";
  std::vector<std::string> states;
  account->state_changed.connect([&](std::string s) { states.push_back(s); });
  r = await(account->account_deletion_status(true));
  EXPECT_EQ(r["acknowledged"], true);
  EXPECT_FALSE(engine::exists(mine));
  EXPECT_FALSE(engine::exists(mine_tmp));
  EXPECT_TRUE(engine::exists(theirs));
  EXPECT_EQ(engine::str_of(store->record(), "state"), "empty");
  EXPECT_EQ(states, std::vector<std::string>{"offline"});
  EXPECT_TRUE(await(account->account_deletion_status(true)).empty());
}

TEST_F(AccountDeletion, ResumeWhileTheOldTokenLives) {
  pending_deletion();
  // The service knows the request: nothing changes.
  EXPECT_FALSE(await(account->resume_after_unconfirmed_deletion()));
  EXPECT_TRUE(account->has_pending_deletion());
  svc.deletion_known = false;
  store->calls.clear();
  // The status query finds no such request and the old access token still works, so cancelling the
  // local record is enough.
  EXPECT_TRUE(await(account->resume_after_unconfirmed_deletion()));
  EXPECT_EQ(writes(store->calls), (Calls{"cancelRejectedDeletion"}));
  EXPECT_EQ(account->state(), "online");
  EXPECT_FALSE(account->has_pending_deletion());
}

TEST_F(AccountDeletion, ResumeAfterACutRotationReusesItsId) {
  pending_deletion();
  svc.deletion_known = false;
  // With the bearer expired the probe by challenge fails, which forces a token rotation. The
  // double carries it out but holds the answer, so the client stops with the old refresh token
  // already spent.
  svc.expire(engine::str_of(store->record(), "receipt_bearer"));
  svc.hold_after.insert("POST /v1/auth/refresh/recoverable");
  auto first = account->resume_after_unconfirmed_deletion();
  ASSERT_TRUE(pump_until([&] { return svc.held_count() == 1; }));
  // The secret must be in the store before the answer arrives, or a restarted program could not
  // ask for the same result.
  const std::string secret = engine::str_of(store->record(), "operation_secret");
  ASSERT_TRUE(tumblo::valid_token(Json(secret)));
  boot();  // the program dies during the rotation
  svc.release();
  const size_t probes = svc.count("/v1/account/deletion/challenge");
  EXPECT_TRUE(await(account->resume_after_unconfirmed_deletion()));
  auto rotations = svc.requests_to("/v1/auth/refresh/recoverable");
  ASSERT_EQ(rotations.size(), 2u);
  // Repeating the secret makes the double return the first answer again; with a new secret the
  // spent refresh token would get a 401.
  EXPECT_EQ(rotations[1].header("QEV-Operation-Secret"), secret);
  EXPECT_EQ(svc.count("/v1/account/deletion/challenge"), probes + 1) << "no first probe";
  EXPECT_EQ(writes(store->calls), (Calls{"finishDeletionRecovery"}));
  EXPECT_EQ(account->state(), "online");
  EXPECT_EQ(engine::str_of(store->record(), "state"), "ready");
}

TEST_F(AccountDeletion, ResumeWithoutTheRecoveryOperation) {
  pending_deletion();
  svc.deletion_known = false;
  svc.expire(engine::str_of(store->record(), "receipt_bearer"));
  // The store lacks the operation that begins a recovery, so resuming with an expired bearer ends
  // in the error state with its own message.
  store->missing.insert(tumblo::SecureSessionStore::Op::BeginDeletionRecovery);
  EXPECT_FALSE(await(account->resume_after_unconfirmed_deletion()));
  EXPECT_EQ(account->last_error(), "Penyimpanan aman tidak mendukung pemulihan penghapusan.");
  EXPECT_EQ(account->state(), "error");
}

}  // namespace
