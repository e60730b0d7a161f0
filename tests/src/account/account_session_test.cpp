/*
 * Follows a session through its life: sign-in, guest creation, restore after a restart, token
 * rotation and logout. A restart is played by boot(), which drops the account and builds a new one
 * over the same store file, so the stored record is what carries over. The tests compare the exact
 * order of store writes, because the pending states written before a request are what make a lost
 * answer recoverable. Answers are canned to be refused or malformed, or held back by the double to
 * place a restart between request and answer. A failure is judged by state, message and whether
 * storage is blocked.
 */
#include <gtest/gtest.h>

#include "tests/src/account/account_harness.hpp"

namespace {

using engine::Json;
using tumblo::testing::AccountDouble;
using tumblo::testing::writes;
using Calls = std::vector<std::string>;

class AccountSession : public tumblo::testing::AccountTest {
 protected:
  // Issues a working token pair for the user on the double and wraps it as a sign-in answer, ready
  // to be canned or spoiled.
  Json tokens_for(const std::string& user_id) {
    auto [a, r] = svc.issue(user_id);
    return {{"token_type", "Bearer"}, {"access_token", a}, {"refresh_token", r}};
  }
};

TEST_F(AccountSession, PasswordSignInStagesVerifiesAndSaves) {
  auto user = sign_in_user();
  // The store is read before anything else, as a record already there can forbid the sign-in.
  EXPECT_EQ(store->calls.front(), "loadSession");
  // The tokens are staged first and saved only after the profile has confirmed whose they are, so
  // an interruption leaves a record marked as unverified.
  EXPECT_EQ(writes(store->calls), (Calls{"stageSession", "saveSession"}));
  EXPECT_EQ(account->state(), "online");
  EXPECT_EQ(account->status_text(), "Terhubung ke QEV Account.");
  EXPECT_EQ(engine::str_of(account->get_profile(), "public_uid"), user.uid);
  EXPECT_EQ(engine::str_of(store->record(), "state"), "ready");
  // The credential is given only for the configured arena host; another host gets an empty string.
  EXPECT_EQ(account->arena_credential("arena.example.test").size(), 43u);
  EXPECT_EQ(account->arena_credential("other.example.test"), "");
  // A second sign-in while signed in is refused at once.
  const size_t sent = svc.requests().size();
  // The credentials are correct, so the refusal comes from the session already held, and no
  // request is spent on it.
  EXPECT_FALSE(await(account->login_qev(user.email, user.password)));
  EXPECT_EQ(svc.requests().size(), sent);
}

TEST_F(AccountSession, NoSecretReachesTheConsoleOrAFileButTheStore) {
  ::testing::internal::CaptureStdout();
  ::testing::internal::CaptureStderr();
  // Runs after the capture has started, so output from the sign-in itself is covered too.
  auto user = sign_in_user();
  ASSERT_TRUE(await(account->refresh_session()));
  // Read after the refresh and before the logout: the rotation replaces the token, and the logout
  // clears the record it is read from.
  const std::string refresh = engine::str_of(store->record(), "refresh_token");
  ASSERT_TRUE(await(account->logout()));
  const std::string out = ::testing::internal::GetCapturedStdout();
  const std::string err = ::testing::internal::GetCapturedStderr();
  for (const std::string& secret : {user.password, refresh}) {
    EXPECT_EQ(out.find(secret), std::string::npos);
    EXPECT_EQ(err.find(secret), std::string::npos);
  }
  // Nothing but the store's own file was written in the data folder.
  for (const auto& name : engine::list_dir(folder.string())) EXPECT_EQ(name, "session.json");
}

TEST_F(AccountSession, BlankCredentialsSendNothing) {
  boot();
  // One blank identifier and one empty password. Both are refused without a request, a message or
  // a change of state.
  for (auto [id, pw] : {std::pair{"   ", "pw"}, std::pair{"rina@example.test", ""}}) {
    EXPECT_FALSE(await(account->login_qev(id, pw)));
    EXPECT_EQ(account->state(), "offline");
    EXPECT_EQ(account->last_error(), "");
  }
  EXPECT_TRUE(svc.requests().empty());
}

TEST_F(AccountSession, MalformedSignInAnswersBlockStorage) {
  struct Case {
    const char* what;
    // Takes a valid answer and spoils one thing in it, so that each failure has a single cause.
    std::function<Json(const Json&)> mangle;
  };
  // The token type is compared with its exact case, the two tokens must differ, and each must be
  // text of exactly 43 characters; 42 and 44 are the nearest misses.
  const Case cases[] = {
      {"bearer in lower case",
       [](Json t) {
         t["token_type"] = "bearer";
         return t;
       }},
      {"equal tokens",
       [](Json t) {
         t["refresh_token"] = t["access_token"];
         return t;
       }},
      {"42 characters",
       [](Json t) {
         t["access_token"] = std::string(42, 'a');
         return t;
       }},
      {"44 characters",
       [](Json t) {
         t["refresh_token"] = std::string(44, 'a');
         return t;
       }},
      {"number token",
       [](Json t) {
         t["access_token"] = 7;
         return t;
       }},
  };
  AccountDouble::User u;
  u.id = "0f8fad5b-d9cb-469f-a165-70867728950e";
  u.uid = "4820193746";
  svc.add_user(u);
  for (const Case& c : cases) {
    // A new account for each case, because the bad answer before it has blocked storage and the
    // next sign-in would be refused for that reason.
    boot();
    svc.can("POST /v1/auth/login", 200, c.mangle(tokens_for(u.id)));
    EXPECT_FALSE(await(account->login_qev("x@example.test", "pw"))) << c.what;
    EXPECT_EQ(account->last_error(), "Sesi akun tidak dapat diverifikasi.") << c.what;
    EXPECT_EQ(account->state(), "error") << c.what;
    EXPECT_TRUE(account->storage_blocked()) << c.what;
    // The answer is checked before staging, so a malformed pair leaves no trace in the store.
    EXPECT_TRUE(writes(store->calls).empty()) << c.what;
  }
  // A refused status clears and reports.
  boot();
  // A plain refusal differs from a malformed 200: no session can have been opened, so storage is
  // not blocked.
  svc.can("POST /v1/auth/login", 401, Json::object());
  EXPECT_FALSE(await(account->login_qev("x@example.test", "pw")));
  EXPECT_EQ(account->last_error(), "Permintaan masuk gagal.");
  EXPECT_FALSE(account->storage_blocked());
  // Blocked storage refuses the next sign-in with its message.
  account->_finish(false);
  boot();
  // A ready record means a session that should be restored, so a new sign-in may not overwrite it.
  store->put({{"state", "ready"}});
  EXPECT_FALSE(await(account->login_qev("x@example.test", "pw")));
  EXPECT_EQ(account->last_error(),
            "Sesi tersimpan harus dipulihkan atau penyimpanan tidak tersedia.");
}

TEST_F(AccountSession, GuestCreationFollowsTheStoreOrder) {
  boot();
  EXPECT_TRUE(await(account->create_guest(docs(), true, true)));
  // beginGuestOperation is written before the request goes out. If the answer is lost, the record
  // still holds what is needed to ask again.
  EXPECT_EQ(writes(store->calls), (Calls{"beginGuestOperation", "stageSession", "saveSession"}));
  EXPECT_TRUE(account->get_profile()["is_guest"].get<bool>());
  auto sent = svc.requests_to("/v1/auth/guest/recoverable");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].json(), (Json{{"terms_version", "t-3"},
                                  {"privacy_version", "p-2"},
                                  {"accept_terms", true},
                                  {"acknowledge_privacy", true}}));
  // The secret goes in a header, not in the body, and has the form of a token. The server can
  // recognise a repeated request by it.
  EXPECT_TRUE(tumblo::valid_token(Json(sent[0].header("QEV-Operation-Secret"))));
  // A guest cannot log out before linking.
  EXPECT_FALSE(await(account->logout()));
  EXPECT_EQ(account->state(), "online");
  EXPECT_EQ(account->last_error(), "Hubungkan akun Guest ke QEV atau Google sebelum logout.");
}

TEST_F(AccountSession, ALostGuestAnswerIsResentWithTheSameSecretAfterARestart) {
  boot();
  // The double carries out the creation and holds back only the answer. That is the hard case, as
  // the guest exists but the program does not know it.
  svc.hold_after.insert("POST /v1/auth/guest/recoverable");
  auto pending = account->create_guest(docs(), true, true);
  ASSERT_TRUE(pump_until([&] { return svc.held_count() == 1; }));
  // Checked while the answer is still held, which shows that the pending record was written before
  // any reply.
  EXPECT_EQ(engine::str_of(store->record(), "state"), "guest_pending");
  boot();  // the program dies before the answer arrives
  // The late answer belongs to the account that was dropped, so the new one has to recover from
  // the record alone.
  svc.release();
  EXPECT_TRUE(await(account->restore_session()));
  EXPECT_EQ(account->state(), "online");
  auto sent = svc.requests_to("/v1/auth/guest/recoverable");
  ASSERT_EQ(sent.size(), 2u);
  // The same secret and the same body make the second request a repeat of the first rather than a
  // new creation.
  EXPECT_EQ(sent[0].header("QEV-Operation-Secret"), sent[1].header("QEV-Operation-Secret"));
  EXPECT_EQ(sent[0].body, sent[1].body);
  EXPECT_EQ(svc.guest_creations.size(), 1u);
  // One secret is known and it created one guest, although two requests arrived. The size alone
  // would not show a secret that created twice.
  EXPECT_EQ(svc.guest_creations.begin()->second, 1);
  EXPECT_EQ(engine::str_of(store->record(), "state"), "ready");
}

TEST_F(AccountSession, GuestRejectionsAndTimeouts) {
  boot();
  // A 409 is a definite refusal, so the pending operation can be abandoned and the record goes
  // back to empty.
  svc.can("POST /v1/auth/guest/recoverable", 409, Json::object());
  EXPECT_FALSE(await(account->create_guest(docs(), true, true)));
  EXPECT_EQ(account->last_error(),
            "Sesi belum terkonfirmasi. Gunakan Pulihkan sesi untuk memeriksa hasil.");
  EXPECT_EQ(writes(store->calls), (Calls{"beginGuestOperation", "abandonRejectedOperation"}));
  EXPECT_EQ(engine::str_of(store->record(), "state"), "empty");
  // A 500 leaves it pending.
  boot();
  // After a 500 it is unknown whether the guest was created. The record stays pending so that a
  // restore can ask again with the same secret.
  svc.can("POST /v1/auth/guest/recoverable", 500, Json::object());
  EXPECT_FALSE(await(account->create_guest(docs(), true, true)));
  EXPECT_EQ(engine::str_of(store->record(), "state"), "guest_pending");
  // Missing consent or documents change nothing.
  store->put({{"state", "empty"}});
  boot();
  EXPECT_FALSE(await(account->create_guest(docs(), true, false)));
  // The privacy document is missing, so both consents do not help.
  EXPECT_FALSE(await(account->create_guest(Json{{"terms", docs()["terms"]}}, true, true)));
  EXPECT_TRUE(writes(store->calls).empty());
  // A guest answer for an account that is no guest is refused before staging.
  AccountDouble::User u;
  u.id = "0f8fad5b-d9cb-469f-a165-70867728950e";
  u.uid = "4820193746";
  svc.add_user(u);
  // The tokens are valid but belong to a user that is no guest. The profile shows it, and unlike a
  // password sign-in this is refused before stageSession.
  svc.can("POST /v1/auth/guest/recoverable", 201, tokens_for(u.id));
  EXPECT_FALSE(await(account->create_guest(docs(), true, true)));
  EXPECT_EQ(writes(store->calls), (Calls{"beginGuestOperation"}));
  EXPECT_EQ(account->last_error(), "Identitas sesi belum terverifikasi.");
  EXPECT_TRUE(account->storage_blocked());
}

TEST_F(AccountSession, RestoreOfAReadyRecord) {
  auto user = sign_in_user();
  // A restart: the stored access token still works, no store call but the read.
  boot();
  EXPECT_TRUE(await(account->restore_session()));
  // Compared without the filter, so this also proves that the record is read just once and not
  // written back.
  EXPECT_EQ(store->calls, (Calls{"loadSession"}));
  EXPECT_EQ(account->state(), "online");
  // An expired access token: the restore rotates.
  svc.expire(engine::str_of(store->record(), "access_token"));
  boot();
  std::vector<std::string> states;
  // Connected after boot(), because the signal belongs to the new account.
  account->state_changed.connect([&](std::string s) { states.push_back(s); });
  EXPECT_TRUE(await(account->restore_session()));
  EXPECT_EQ(writes(store->calls), (Calls{"beginRotationOperation", "stageSession", "saveSession"}));
  // "connecting" is emitted twice in a row, so a listener must cope with a state that repeats.
  EXPECT_EQ(states, (Calls{"connecting", "connecting", "online"}));
  // A stored token that now belongs to another account fails without rotating.
  AccountDouble::User other;
  other.id = "9a2b8c1d-0000-4000-8000-000000000001";
  other.uid = "5555555555";
  svc.add_user(other);
  Json rec = store->record();
  // The record keeps the first user's id while its access token now opens the other account.
  rec["access_token"] = svc.issue(other.id).first;
  store->put(rec);
  boot();
  EXPECT_FALSE(await(account->restore_session()));
  EXPECT_EQ(account->last_error(),
            "Sesi tersimpan belum dapat diverifikasi. Coba pulihkan kembali.");
  // An expired token leads to a rotation, a wrong identity does not: the record is left as it was.
  EXPECT_TRUE(writes(store->calls).empty());
  (void)user;
}

TEST_F(AccountSession, RestoreRefusesWhatItCannotHandle) {
  // One stored record, whether restoring it blocks storage, and the message it leaves.
  struct Case {
    Json record;
    bool blocks;
    const char* message;
  };
  // The first two hold no session to restore, so they fail quietly. refresh_pending needs the
  // player to sign in again, and a ready record with a malformed refresh token cannot be used;
  // both block storage with a message.
  const Case cases[] = {
      {{{"state", "empty"}}, false, ""},
      {{{"state", "deletion_pending"}}, false, ""},
      {{{"state", "refresh_pending"}, {"id", "x"}},
       true,
       "Pemulihan sesi memerlukan tindakan pengguna."},
      {{{"state", "ready"}, {"id", "x"}, {"refresh_token", "short"}},
       true,
       "Sesi tersimpan tidak valid."},
  };
  for (const Case& c : cases) {
    store_path();
    boot();
    // Put after boot() and before the restore, so it replaces whatever the previous case left in
    // the file.
    store->put(c.record);
    EXPECT_FALSE(await(account->restore_session())) << c.record.dump();
    EXPECT_EQ(account->storage_blocked(), c.blocks) << c.record.dump();
    EXPECT_EQ(account->last_error(), c.message) << c.record.dump();
  }
  boot();
  // A store that does not answer with text is treated like a record that needs the player, not
  // like an empty one.
  store->load_not_text = true;
  EXPECT_FALSE(await(account->restore_session()));
  EXPECT_EQ(account->last_error(), "Pemulihan sesi memerlukan tindakan pengguna.");
}

TEST_F(AccountSession, RefreshAnswered401LeavesErrorAndAbandonsTheRotation) {
  sign_in_user();
  // The server refuses the refresh token itself, so the session is over: the profile is dropped
  // and the state becomes "error".
  svc.can("POST /v1/auth/refresh/recoverable", 401, Json::object());
  store->calls.clear();
  EXPECT_FALSE(await(account->refresh_session()));
  EXPECT_EQ(account->state(), "error");
  EXPECT_TRUE(account->get_profile().empty());
  // The 401 is a definite answer, so the rotation is abandoned rather than left pending for a
  // retry.
  EXPECT_EQ(writes(store->calls), (Calls{"beginRotationOperation", "abandonRejectedOperation"}));
}

TEST_F(AccountSession, ALostRotationAnswerIsResentWithTheSameSecret) {
  sign_in_user();
  // As with the guest, the double does the rotation and keeps the answer back. The stored refresh
  // token is then already used up, and only a repeat with the same secret can still fetch the new
  // pair.
  svc.hold_after.insert("POST /v1/auth/refresh/recoverable");
  auto pending = account->refresh_session();
  ASSERT_TRUE(pump_until([&] { return svc.held_count() == 1; }));
  // Written before the answer, so the restart below finds the operation.
  EXPECT_EQ(engine::str_of(store->record(), "state"), "rotation_pending");
  boot();
  svc.release();
  EXPECT_TRUE(await(account->restore_session()));
  auto sent = svc.requests_to("/v1/auth/refresh/recoverable");
  ASSERT_EQ(sent.size(), 2u);
  // A new secret would make this a second rotation with a used token; the same one asks for the
  // result of the first.
  EXPECT_EQ(sent[0].header("QEV-Operation-Secret"), sent[1].header("QEV-Operation-Secret"));
  EXPECT_EQ(sent[0].json(), sent[1].json());
  EXPECT_EQ(account->state(), "online");
}

TEST_F(AccountSession, LogoutOrderAndFailures) {
  sign_in_user();
  store->calls.clear();
  EXPECT_TRUE(await(account->logout()));
  // beginLogout is recorded before clearSession, so a logout that stops in between can be told
  // from a session still in use.
  EXPECT_EQ(store->calls, (Calls{"beginLogout", "clearSession"}));
  EXPECT_EQ(account->state(), "offline");
  auto sent = svc.requests_to("/v1/auth/logout");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].body, "");
  // Nothing held, nothing stored: true, offline.
  EXPECT_TRUE(await(account->logout()));
  EXPECT_EQ(account->state(), "offline");
  // An unconfirmed logout blocks storage.
  sign_in_user("other@example.test");
  // Status 200 with an unexpected body is no confirmation. The session may still be open on the
  // server, so the account reports an error and blocks storage instead of going offline.
  svc.can("POST /v1/auth/logout", 200, Json{{"status", "ok"}});
  EXPECT_FALSE(await(account->logout()));
  EXPECT_EQ(account->last_error(), "Logout server belum terkonfirmasi.");
  EXPECT_TRUE(account->storage_blocked());
  EXPECT_EQ(account->state(), "error");
}

TEST_F(AccountSession, UnverifiedRecordIsRetriedAndRotatedOnA401) {
  AccountDouble::User u;
  u.id = "0f8fad5b-d9cb-469f-a165-70867728950e";
  u.uid = "4820193746";
  svc.add_user(u);
  auto [a, r] = svc.issue(u.id);
  boot();
  // The state of a session that was staged but not yet confirmed by the profile. Both tokens are
  // issued by the double, so the restore can still verify them.
  store->put({{"state", "unverified"},
              {"id", u.id},
              {"uid", u.uid},
              {"access_token", a},
              {"refresh_token", r}});
  EXPECT_TRUE(await(account->restore_session()));
  // The pair is staged again, verified and saved; no rotation is needed while the access token
  // works.
  EXPECT_EQ(writes(store->calls), (Calls{"stageSession", "saveSession"}));
  // The same with an expired access token rotates from the stored refresh token.
  auto [a2, r2] = svc.issue(u.id);
  // Expires the access token alone, so the verification meets a 401 while the refresh token is
  // still good.
  svc.expire(a2);
  boot();
  store->put({{"state", "unverified"},
              {"id", u.id},
              {"uid", u.uid},
              {"access_token", a2},
              {"refresh_token", r2}});
  EXPECT_TRUE(await(account->restore_session()));
  // The first stageSession is for the stored pair, whose check fails. The rotation then brings a
  // new pair, which has to be staged and verified in its turn before it is saved.
  EXPECT_EQ(writes(store->calls),
            (Calls{"stageSession", "beginRotationOperation", "stageSession", "saveSession"}));
}

}  // namespace
