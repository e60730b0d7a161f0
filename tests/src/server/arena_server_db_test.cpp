/*
 * Tests the arena server's JSON database from load to erasure, mostly by comparing the file on
 * disk with the data in memory. Most tests open a database in a fresh directory, change tables and
 * save, then read the file, its ".bak" and any copies set aside. Injected faults make a chosen
 * write, rename or removal fail, to show which changes are undone and which stay. Asynchronous
 * writes report through a callback, so tests call pump() to get a write going and finish_writes()
 * before they look at the outcome. Further tests cover the key index, the roll-back journal and
 * the JSON text reader and writer.
 */
#include "src/server/arena_server_db.hpp"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/io/files.hpp"
#include "engine/io/json.hpp"
#include "engine/io/sha256.hpp"
#include "tests/src/server/server_harness.hpp"

namespace tumblo::server::testing {
namespace {

namespace fs = std::filesystem;
using engine::IoFaults;
using engine::IoOp;

// One directory with its database path and captured log lines. The database's log callback points
// back here, so the fixture must outlive what open() returns. Calling open() again on the same
// directory plays a restart of the server.
struct DbFixture {
  explicit DbFixture(const std::string& name)
      : dir(fresh_dir(name)), path(dir + "/server_db.json") {}
  std::unique_ptr<ArenaServerDb> open() {
    auto db =
        std::make_unique<ArenaServerDb>(path, [this](const std::string& l) { log.push_back(l); });
    // The fixed load time makes the names of set-aside copies predictable: they end in
    // ".corrupt-1750000000".
    db->load(1.75e9);
    return db;
  }
  // The temporary stream is closed at the end of the statement, so the text is in the file before
  // the next line runs.
  void write(const std::string& file, const std::string& text) { std::ofstream(file) << text; }
  // A file that cannot be read gives "", so a check that some text is absent also passes when the
  // file itself is gone.
  std::string read(const std::string& file) {
    auto t = engine::read_file(file);
    return t ? *t : "";
  }
  // dir stands before path because members are initialised in declaration order and path is built
  // from dir.
  std::string dir, path;
  std::vector<std::string> log;
};

TEST(ArenaServerDbLoad, KeepsKnownTablesAndStartsMissingOnesEmpty) {
  DbFixture f("db_load_known");
  f.write(
      f.path,
      R"({"accounts":{"AR-AAAAAA":{"id":"AR-AAAAAA","name":"Ani","created":1,"status":"active"}},
    "friends":{"AR-AAAAAA":[]},"requests":{"AR-AAAAAA":[]},"blocks":{"AR-AAAAAA":[]},
    "settled_matches":{"m1":true},"mystery":{"x":1}})");
  auto db = f.open();
  EXPECT_TRUE(db->has_account("AR-AAAAAA"));
  // Tables absent from the file come back empty and of the right kind: an object here, an array
  // for the reports.
  EXPECT_TRUE(db->table("ranked").is_object() && db->table("ranked").empty());
  EXPECT_TRUE(db->table("cancelled_matches").empty());
  EXPECT_TRUE(db->table("reports").is_array());
  EXPECT_TRUE(db->table("settled_matches").contains("m1"));
  EXPECT_FALSE(db->data().contains("mystery"));
  EXPECT_EQ(db->data().size(), ArenaServerDb::TABLES.size());
}

TEST(ArenaServerDbLoad, MovesADamagedFileAsideAndNeverOverwritesIt) {
  // The first and last texts do not parse. The other two are valid JSON whose top level is not an
  // object, which counts as damage as well.
  const char* damaged[] = {"{\"accounts\": {", "[1,2,3]", "\"text\"", "\x01\x02garbage"};
  int n = 0;
  for (const char* text : damaged) {
    DbFixture f("db_load_damaged_" + std::to_string(n++));
    f.write(f.path, text);
    auto db = f.open();
    EXPECT_TRUE(db->table("accounts").empty());
    std::string aside = f.path + ".corrupt-1750000000";
    EXPECT_EQ(f.read(aside), text);
    EXPECT_FALSE(f.log.empty());
    EXPECT_NE(f.log[0].find("dipindahkan"), std::string::npos);
    // The save makes a new main file under the old name; the copy set aside must keep its bytes.
    ASSERT_TRUE(db->save());
    EXPECT_EQ(f.read(aside), text);
  }
}

TEST(ArenaServerDbLoad, FallsBackToTheBackupCopy) {
  DbFixture f("db_load_bak");
  {
    auto db = f.open();
    db->table("accounts")["AR-AAAAAA"] = {{"id", "AR-AAAAAA"}, {"name", "Ani"}};
    ASSERT_TRUE(db->save());
    // The second save turns the file holding only Ani into the ".bak", so removing the main file
    // below brings back Ani without Budi.
    db->table("accounts")["AR-BBBBBB"] = {{"id", "AR-BBBBBB"}, {"name", "Budi"}};
    ASSERT_TRUE(db->save());
  }
  // The backup is the previous version; a crash between the two moves leaves only it.
  fs::remove(f.path);
  auto db = f.open();
  EXPECT_TRUE(db->has_account("AR-AAAAAA"));
  EXPECT_FALSE(db->has_account("AR-BBBBBB"));
  // A damaged main file also falls back to the backup.
  DbFixture g("db_load_bak_damaged");
  g.write(g.path, "{oops");
  g.write(g.path + ".bak", R"({"accounts":{"AR-CCCCCC":{"name":"Cici"}}})");
  auto db2 = g.open();
  EXPECT_TRUE(db2->has_account("AR-CCCCCC"));
  // The stored entry had no "id"; loading filled it in from the key.
  EXPECT_EQ(engine::str_of(*db2->account("AR-CCCCCC"), "id"), "AR-CCCCCC");
}

TEST(ArenaServerDbLoad, DropsWrongShapedEntries) {
  DbFixture f("db_load_shapes");
  // Each table mixes good entries with bad ones. In the token index only h1 survives: h2 names an
  // account that does not exist and h3 is not a string.
  f.write(f.path, R"({
    "accounts":{"AR-AAAAAA":{"name":"Ani","skin":"red","outfit":[1],"level":3},"AR-BAD":5},
    "token_index":{"h1":"AR-AAAAAA","h2":"AR-GONE","h3":7},
    "friends":{"AR-AAAAAA":["AR-X",3,null],"AR-Q":"nope"},
    "reports":[{"from":"a","target":"b","reason":"spam","at":5},{"from":1},7],
    "party_checkpoint":{"P1":[],"P2":{"leader":"a","members":["a","b"]}},
    "active_matches":{"m1":["a",2],"m2":"x"},
    "ranked":[]})");
  auto db = f.open();
  Json* a = db->account("AR-AAAAAA");
  ASSERT_NE(a, nullptr);
  // A field of the wrong type costs only that field; the account and its good level stay.
  EXPECT_FALSE(a->contains("skin"));
  EXPECT_FALSE(a->contains("outfit"));
  EXPECT_EQ(engine::int_of(*a, "level"), 3);
  EXPECT_FALSE(db->has_account("AR-BAD"));
  EXPECT_EQ(db->table("token_index").size(), 1u);
  // Filtering works inside a list too: the number and the null go, the string stays.
  EXPECT_EQ(db->table("friends")["AR-AAAAAA"], Json::array({"AR-X"}));
  EXPECT_FALSE(db->table("friends").contains("AR-Q"));
  EXPECT_TRUE(db->table("requests").contains("AR-AAAAAA"));  // every account gets its lists
  EXPECT_EQ(db->table("reports").size(), 1u);
  EXPECT_EQ(db->table("party_checkpoint").size(), 1u);
  EXPECT_EQ(db->table("active_matches").size(), 1u);
  // A table of the wrong kind is replaced by an empty one of the right kind.
  EXPECT_TRUE(db->table("ranked").is_object());
  EXPECT_FALSE(f.log.empty());
}

TEST(ArenaServerDbLoad, DropsWrongShapedReceiptsAndRankedRows) {
  DbFixture f("db_load_shapes_results");
  // M1 has no message and M2's humans is not a list, so both go. M3 is usable once the 4 is
  // filtered out of its humans.
  f.write(f.path, R"({
    "match_receipts":{"M1":{"humans":["a"]},"M2":{"humans":"a","message":{}},
                      "M3":{"humans":["a",4],"message":{"t":"match_result"}}},
    "ranked":{"s1":{"a":7,"b":{"rating":1000,"history":[{"match_id":"M3"},5,"x"]},
                    "c":{"rating":900,"history":{"bad":1}}}}})");
  auto db = f.open();
  const Json& receipts = db->table("match_receipts");
  EXPECT_EQ(receipts.size(), 1u);
  ASSERT_TRUE(receipts.contains("M3"));
  EXPECT_EQ(receipts["M3"]["humans"], Json::array({"a"}));
  const Json& season = db->table("ranked")["s1"];
  // A row that is not an object is dropped, while a row with a bad history keeps its place: b
  // loses the two entries that are not objects and c gets an empty list.
  EXPECT_FALSE(season.contains("a"));
  EXPECT_EQ(season["b"]["history"].size(), 1u);
  EXPECT_EQ(season["c"]["history"], Json::array());
}

TEST(ArenaServerDbLoad, DamagedReceiptAnswersNotFoundInsteadOfStoppingTheServer) {
  Harness h;
  const std::string token(64, 'a');
  // The index is keyed by the SHA-256 of the token, so the file needs the digest while the client
  // below signs in with the token itself.
  Json file = {{"accounts", {{"AR-AAAAAA", {{"id", "AR-AAAAAA"}, {"name", "Ani"}}}}},
               {"token_index", {{engine::sha256_hex(token), "AR-AAAAAA"}}},
               {"last_match_receipt", {{"AR-AAAAAA", "M1"}}},
               {"match_receipts", {{"M1", {{"humans", Json::array({"AR-AAAAAA"})}}}}}};
  // Must be written before the start, which is when the server loads it. The receipt has no
  // message, so loading drops it and last_match_receipt points at nothing.
  std::ofstream(h.dir + "/server_db.json") << file.dump();
  ASSERT_TRUE(h.start());
  Client& c = h.connect();
  ASSERT_FALSE(c.hello("Ani", token).is_null());
  EXPECT_EQ(c.id, "AR-AAAAAA");
  Json e = c.error_for({{"t", "last_match_result"}});
  EXPECT_EQ(engine::str_of(e, "code"), "not_found");
}

// A failed save must leave the old file readable under its own name and keep the change in memory
// for the next save.
TEST(ArenaServerDbSave, AFailedWriteKeepsThePreviousFile) {
  struct Case {
    IoOp op;
    int skip;
  };
  // Skip counts the operations let through first. A save makes two renames, the old file to ".bak"
  // and then the new one into place. Failing the second is the harder case: the old file has
  // already moved and must come back.
  const Case cases[] = {{IoOp::Write, 0}, {IoOp::Rename, 0}, {IoOp::Rename, 1}};
  int n = 0;
  for (const auto& c : cases) {
    DbFixture f("db_save_fault_" + std::to_string(n++));
    auto db = f.open();
    db->table("accounts")["AR-AAAAAA"] = {{"id", "AR-AAAAAA"}};
    // This save makes the main file exist, so that the failing save below has an old version to
    // move and to preserve.
    ASSERT_TRUE(db->save());
    std::string before = f.read(f.path);
    db->table("accounts")["AR-BBBBBB"] = {{"id", "AR-BBBBBB"}};
    engine::ScopedIoFaults guard;
    IoFaults::fail_next(c.op, c.skip);
    EXPECT_FALSE(db->save());
    EXPECT_EQ(f.read(f.path), before);
    IoFaults::clear();
    ASSERT_TRUE(db->save());  // the change stayed in memory and reaches the file now
    EXPECT_NE(f.read(f.path).find("AR-BBBBBB"), std::string::npos);
    EXPECT_EQ(f.read(f.path).find('\n'), std::string::npos);  // written without indentation
  }
}

TEST(ArenaServerDbMatches, CancelRegisterAndAcknowledgeWithTheirFailureRules) {
  DbFixture f("db_matches");
  auto db = f.open();
  for (const char* id : {"AR-AAAAAA", "AR-BBBBBB"}) db->table("accounts")[id] = {{"id", id}};
  // Registering: a failed write removes the entry again; the outcome comes once it is written.
  auto registered = [&](const std::string& mid, const std::vector<std::string>& humans) {
    std::optional<bool> outcome;
    db->register_active_match(mid, humans, [&](bool ok) { outcome = ok; });
    EXPECT_FALSE(outcome.has_value());
    db->finish_writes();
    EXPECT_TRUE(outcome.has_value());
    return outcome.value_or(false);
  };
  {
    engine::ScopedIoFaults guard;
    IoFaults::fail_next(IoOp::Write);
    EXPECT_FALSE(registered("m1", {"AR-AAAAAA", "AR-BBBBBB"}));
    EXPECT_FALSE(db->table("active_matches").contains("m1"));
  }
  // AR-GONE names no account, so the cancellation below makes no entry for it.
  ASSERT_TRUE(registered("m1", {"AR-AAAAAA", "AR-BBBBBB", "AR-GONE"}));
  ASSERT_TRUE(registered("m2", {"AR-AAAAAA"}));
  // A settled match has its result, so its players are not told that it was cancelled: AR-AAAAAA
  // ends up with m1 and not m2.
  db->table("settled_matches")["m2"] = true;
  // Cancelling at start: a failed write restores everything.
  {
    engine::ScopedIoFaults guard;
    IoFaults::fail_next(IoOp::Rename);
    Json before = db->copy();
    EXPECT_FALSE(db->cancel_interrupted_matches());
    EXPECT_EQ(db->data(), before);
  }
  ASSERT_TRUE(db->cancel_interrupted_matches());
  EXPECT_TRUE(db->table("active_matches").empty());
  EXPECT_EQ(db->table("cancelled_matches"), Json({{"AR-AAAAAA", "m1"}, {"AR-BBBBBB", "m1"}}));
  // Acknowledging: another id changes nothing; a failed write puts the entry back.
  db->acknowledge_cancelled_match("AR-AAAAAA", "m9");
  db->acknowledge_cancelled_match("AR-AAAAAA", "");
  EXPECT_TRUE(db->table("cancelled_matches").contains("AR-AAAAAA"));
  {
    engine::ScopedIoFaults guard;
    IoFaults::fail_next(IoOp::Write);
    db->acknowledge_cancelled_match("AR-AAAAAA", "m1");
    db->finish_writes();
    EXPECT_TRUE(db->table("cancelled_matches").contains("AR-AAAAAA"));
  }
  db->acknowledge_cancelled_match("AR-AAAAAA", "m1");
  db->finish_writes();
  EXPECT_FALSE(db->table("cancelled_matches").contains("AR-AAAAAA"));
  EXPECT_EQ(f.read(f.path).find("\"AR-AAAAAA\":\"m1\""), std::string::npos);
}

// Plants one account in each place that can name it, first lets an erasure fail and compares all
// data, then erases for good and checks table by table what went and what was only rewritten.
TEST(ArenaServerDbErase, RemovesEveryTraceAndAnonymisesSharedReceipts) {
  DbFixture f("db_erase");
  auto db = f.open();
  const std::string me = "AR-ERASED", a = "AR-AAAAAA", b = "AR-BBBBBB";
  for (const auto& id : {me, a, b}) {
    db->table("accounts")[id] = {{"id", id}, {"name", id}};
    for (auto t : {"friends", "requests", "blocks"}) db->table(t)[id] = Json::array();
  }
  (*db->account(me))["qev_uid"] = "1234567890";
  (*db->account(me))["qev_id"] = "11111111-2222-3333-4444-555555555555";
  db->table("qev_index")["1234567890"] = me;
  db->table("token_index")["h-me"] = me;
  db->table("token_index")["h-a"] = a;
  db->table("friends")[a] = {me, b};
  db->table("requests")[b] = {me};
  db->table("recent_players")[a] = {me};
  db->table("recent_players")[me] = {a};
  // The account has a row of its own, which goes, and also appears as an opponent in another
  // player's history, where only the name is taken out.
  db->table("ranked")["s1"] = {
      {me, {{"rating", 1000}}},
      {a, {{"rating", 990}, {"history", {{{"match_id", "m1"}, {"opponents", {me, b}}}}}}}};
  db->table("match_receipts")["m1"] = {
      {"humans", {me, a}},
      {"message",
       {{"results", {{{"id", me}, {"name", "Me"}, {"place", 1}}, {{"id", a}, {"name", "A"}}}},
        {"names", {{{"id", me}, {"name", "Me"}, {"bot", false}}}},
        {"ranked", {{"deltas", {{me, 5}, {a, -5}}}}}}}};
  // Nobody else shares this receipt, so it is deleted whole, while m1 is kept for the other player
  // with the erased one replaced.
  db->table("match_receipts")["m2"] = {{"humans", {me}}, {"message", Json::object()}};
  db->table("last_match_receipt")[me] = "m2";
  db->table("cancelled_matches")[me] = "m0";
  db->table("reports") = {{{"from", me}, {"target", a}, {"reason", "spam"}, {"at", 1}},
                          {{"from", a}, {"target", b}, {"reason", "spam"}, {"at", 1}}};
  // The outbox names its owner in two ways: r1 by the account's qev_uid and r2 by its qev_id. Both
  // must go, and r3 with a different uid must stay.
  db->table("activity_outbox")["r1"] = {{"kind", "report"}, {"uid", "1234567890"}};
  db->table("activity_outbox")["r2"] = {{"kind", "arena_win"},
                                        {"owner", "11111111-2222-3333-4444-555555555555"}};
  db->table("activity_outbox")["r3"] = {{"kind", "report"}, {"uid", "9999999999"}};
  // P1 still has two members after the erasure and passes its lead to the first of them. P2 would
  // be left with one and is removed.
  db->table("party_checkpoint")["P1"] = {{"leader", me}, {"members", {me, a, b}}};
  db->table("party_checkpoint")["P2"] = {{"leader", a}, {"members", {a, me}}};
  ASSERT_TRUE(db->save());

  {
    engine::ScopedIoFaults guard;
    IoFaults::fail_next(IoOp::Write);
    Json before = db->copy();
    std::optional<bool> outcome;
    // The return value says only that the account was found. Whether the erasure reached the disk
    // comes later through the callback.
    EXPECT_TRUE(db->erase_account(
        "1234567890", [] { return std::string("erased-0011223344556677"); },
        [&](bool ok) { outcome = ok; }));
    db->finish_writes();
    // An optional without a value does not equal false, so this also fails when the callback did
    // not run.
    EXPECT_EQ(outcome, false);
    EXPECT_EQ(db->data(), before);
    // Put back in place: the next write gives the same text as before the erasure.
    EXPECT_EQ(engine::dump_json(db->data()), engine::dump_json(before));
  }
  ASSERT_TRUE(
      db->erase_account("1234567890", [] { return std::string("erased-0011223344556677"); }));
  // No callback was passed this time; the write still has to finish before the files and tables
  // are final.
  db->finish_writes();
  EXPECT_FALSE(db->has_account(me));
  EXPECT_FALSE(db->table("qev_index").contains("1234567890"));
  // Token entries are found by their value: h-me pointed at the erased account, h-a did not.
  EXPECT_EQ(db->table("token_index"), Json({{"h-a", a}}));
  EXPECT_EQ(db->table("friends")[a], Json::array({b}));
  EXPECT_EQ(db->table("requests")[b], Json::array());
  EXPECT_FALSE(db->table("recent_players").contains(me));
  EXPECT_FALSE(db->table("ranked")["s1"].contains(me));
  EXPECT_EQ(db->table("ranked")["s1"][a]["history"][0]["opponents"], Json::array({b}));
  EXPECT_FALSE(db->table("match_receipts").contains("m2"));
  const Json& m1 = db->table("match_receipts")["m1"];
  EXPECT_EQ(m1["humans"], Json::array({a}));
  // The same replacement id appears in the results and in the names, so the two parts of the
  // receipt still match each other.
  EXPECT_EQ(m1["message"]["results"][0]["id"], "erased-0011223344556677");
  EXPECT_EQ(m1["message"]["results"][0]["name"], "Pemain dihapus");
  EXPECT_EQ(m1["message"]["names"][0]["id"], "erased-0011223344556677");
  EXPECT_FALSE(m1["message"]["ranked"]["deltas"].contains(me));
  // A report goes when the erased account sent it; the one between the two other players stays.
  EXPECT_EQ(db->table("reports").size(), 1u);
  EXPECT_EQ(db->table("activity_outbox").size(), 1u);
  EXPECT_TRUE(db->table("activity_outbox").contains("r3"));
  EXPECT_EQ(db->table("party_checkpoint")["P1"]["leader"], a);
  EXPECT_EQ(db->table("party_checkpoint")["P1"]["members"], Json::array({a, b}));
  EXPECT_FALSE(db->table("party_checkpoint").contains("P2"));
  EXPECT_FALSE(db->table("cancelled_matches").contains(me));
  // A second pass finds nothing.
  EXPECT_FALSE(db->erase_account("1234567890", [] { return std::string("erased-x"); }));
}

}  // namespace
}  // namespace tumblo::server::testing

namespace tumblo::server::testing {
namespace {

using engine::Json;

// The index remembers where a key sits in its table, so these steps cover what can make a
// remembered place wrong: keys added directly, erasures, replaced values and a restored copy.
TEST(ArenaServerDbIndex, LookupsFollowPutsErasesAndRestores) {
  ArenaServerDb db(fresh_dir("db_index") + "/server_db.json", [](const std::string&) {});
  for (int i = 0; i < 50; ++i) db.put("accounts", "A" + std::to_string(i), Json{{"n", i}});
  EXPECT_EQ(engine::int_of(*db.find("accounts", "A37"), "n"), 37);
  // Keys added behind the index's back are found too (new keys always go last).
  db.table("accounts")["B1"] = Json{{"n", 100}};
  ASSERT_NE(db.find("accounts", "B1"), nullptr);
  // An erase shifts every later key: each is still found at its new place.
  EXPECT_TRUE(db.erase("accounts", "A3"));
  EXPECT_FALSE(db.erase("accounts", "A3"));
  EXPECT_EQ(db.find("accounts", "A3"), nullptr);
  // After A3 is gone A4 moves from place 4 to 3 and A49 from 49 to 48; a stale place would return
  // a neighbour's number.
  for (int i = 4; i < 50; ++i)
    ASSERT_EQ(engine::int_of(*db.find("accounts", "A" + std::to_string(i)), "n"), i);
  // The unknown key is skipped and not counted, so four names give 3.
  EXPECT_EQ(db.erase_keys("accounts", {"A10", "A0", "nope", "A49"}), 3u);
  EXPECT_EQ(db.find("accounts", "A0"), nullptr);
  EXPECT_EQ(engine::int_of(*db.find("accounts", "A48"), "n"), 48);
  db.put("accounts", "A5", Json{{"n", -5}});
  EXPECT_EQ(engine::int_of(*db.find("accounts", "A5"), "n"), -5);
  // 50 accounts and B1 make 51, less A3 and the three erased together gives 47. Putting A5 again
  // replaced its value and added nothing.
  EXPECT_EQ(db.table("accounts").size(), 47u);
  // A restored copy is a different object: the index follows it.
  Json before = db.copy();
  db.erase("accounts", "A20");
  db.restore(before);
  ASSERT_NE(db.find("accounts", "A20"), nullptr);
  // A1 is an account without a friends entry, so list() makes an empty one. What is pushed through
  // the returned pointer lands in the table itself.
  EXPECT_EQ(db.list("friends", "A1")->size(), 0u);
  db.list("friends", "A1")->push_back("A2");
  EXPECT_TRUE(db.list_has("friends", "A1", "A2"));
}

TEST(ArenaServerDbIndex, RollBackReturnsEveryRecordedChangeInPlace) {
  ArenaServerDb db(fresh_dir("db_rollback") + "/server_db.json", [](const std::string&) {});
  for (int i = 0; i < 12; ++i) {
    db.put("activity_outbox", "k" + std::to_string(i), Json{{"n", i}});
    db.put("match_receipts", "m" + std::to_string(i), Json{{"humans", Json::array()}});
    db.put("accounts", "A" + std::to_string(i), Json{{"n", i}});
  }
  // The comparison is on text because the order of keys matters here: a value put back at the end
  // of its table would show.
  const std::string before = engine::dump_json(db.data());
  db.track_changes();
  // k4 leaves place 4 and comes back last with another value, so the roll-back has to restore both
  // its value and its place.
  db.erase("activity_outbox", "k4");
  db.put("activity_outbox", "k4", Json{{"n", 40}});  // re-queued: now last
  db.put("activity_outbox", "k99", Json{{"n", 99}});
  // Takes the first two rows, one in the middle and the last, so the places to restore are not
  // next to each other.
  db.erase_keys("match_receipts", {"m0", "m1", "m7", "m11"});
  db.put("match_receipts", "m12", Json::object());
  // find() hands out a plain pointer and the journal cannot see what is written through it, so the
  // old value must be recorded before the edit.
  db.remember("accounts", "A6");
  (*db.find("accounts", "A6"))["n"] = 600;
  // Moves A6 one place forward after it was recorded, so undoing the edit depends on the erase
  // being undone as well.
  db.erase("accounts", "A2");
  ASSERT_NE(engine::dump_json(db.data()), before);
  db.roll_back();
  EXPECT_EQ(engine::dump_json(db.data()), before);
  EXPECT_EQ(engine::int_of(*db.find("accounts", "A6"), "n"), 6);
  // Kept changes are no longer recorded.
  db.track_changes();
  db.erase("accounts", "A1");
  // Keeping ends the recording, so the roll-back that follows has nothing to undo and A1 stays
  // erased.
  db.keep_changes();
  db.roll_back();
  EXPECT_EQ(db.find("accounts", "A1"), nullptr);
}

TEST(ArenaServerDbText, WriterMatchesTheLibraryByteForByte) {
  Json v = Json::parse(R"({"a":"plain","b":"tab\tquote\"back\\slash","c":"Ünïcödé ✓",
      "d":[1,-2,18446744073709551615,-9223372036854775808,0.1,1750000000.5,1e300,-0.0,2.0],
      "e":{},"f":[],"g":null,"h":true,"i":false,"j":"\u0001\u001f\u007f","k":{"x":{"y":[[]]}}})");
  // Added after parsing because the parser refuses invalid UTF-8. The literal is split so that the
  // hex escape ends before the "b", which is a hex digit itself.
  v["bad_utf8"] = std::string(
      "a\xff\xfe"
      "b");
  v[std::string("key\xc3")] = 1;
  // The reference is the library's compact form: no indentation, non-ASCII left as it is, and
  // invalid bytes replaced instead of throwing.
  EXPECT_EQ(engine::dump_json(v), v.dump(-1, ' ', false, Json::error_handler_t::replace));
  auto back = engine::parse_json(engine::dump_json(v));
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(back->dump(), Json::parse(engine::dump_json(v)).dump());
}

TEST(ArenaServerDbText, ReaderKeepsTheLibrarysMeaningAndRefusesDeepNesting) {
  // Every text is read as the library reads it: the same values of the same kinds, or refused.
  const std::string same[] = {
      R"({"a":1,"b":2,"a":3})",
      R"({"k":[{"x":1,"x":{"y":2}},[]],"z":"t"})",
      "[1,2,3]",
      R"("text")",
      " \t\r\n{ \"a\" : [ 1 , { } ] } \n",
      "\xef\xbb\xbf{\"bom\":true}",
      R"(["\"\\\/\b\f\n\r\t","\u0041\u00e9\u20ac","\ud83d\ude00","\u0000"])",
      "[\"Ünïcödé ✓ 😀\"]",
      "[0,-0,1,-1,18446744073709551615,18446744073709551616,-9223372036854775808,"
      "-9223372036854775809,0.5,-2.5e-3,1E+2,1e-400,123456789012345678901234567890]",
      "[true,false,null]",
      R"({"a":1,)",
      R"({"a":1} x)",
      "",
      "[01]",
      "[1.]",
      "[.5]",
      "[-]",
      "[1e400]",
      "[+1]",
      "[\"\\ud800\"]",
      "[\"\\udc00\"]",
      "[\"\\x\"]",
      "[\"tab\tinside\"]",
      "[\"\xff\"]",
      "[\"\xc3\"]",
      "[\"\xed\xa0\x80\"]",
      "[tru]",
      "[1,]",
      R"({"a"})",
      R"({1:2})",
      "nul",
  };
  for (const auto& text : same) {
    SCOPED_TRACE(text);
    // With exceptions off the library returns a discarded value for a text it refuses, which must
    // match an empty result from the reader.
    Json lib = Json::parse(text, nullptr, false);
    auto got = engine::parse_json(text);
    ASSERT_EQ(got.has_value(), !lib.is_discarded());
    if (!got) continue;
    // Both checks are needed: equality treats 1 and 1.0 as the same number, while the dumped text
    // tells them apart and shows the key order.
    EXPECT_EQ(got->dump(), lib.dump());
    EXPECT_EQ(*got, lib);
  }
  // Whole numbers keep the library's kinds (unsigned when not negative).
  auto kinds = engine::parse_json("[1,-1,1.0]");
  ASSERT_TRUE(kinds.has_value());
  EXPECT_TRUE((*kinds)[0].is_number_unsigned());
  EXPECT_TRUE((*kinds)[1].is_number_integer() && !(*kinds)[1].is_number_unsigned());
  EXPECT_TRUE((*kinds)[2].is_number_float());
  // Nesting: 256 levels are read, one more is a broken file.
  EXPECT_TRUE(engine::parse_json(std::string(256, '[') + std::string(256, ']')).has_value());
  EXPECT_FALSE(engine::parse_json(std::string(257, '[') + std::string(257, ']')).has_value());
  // Depth this great could use up the stack of a recursive reader, so it has to be refused by the
  // limit and not by running out.
  EXPECT_FALSE(engine::parse_json(std::string(60000, '[') + std::string(60000, ']')).has_value());
  std::string deep_objects;
  // Objects count towards the depth as arrays do: 300 of them are past the 256 allowed.
  for (int i = 0; i < 300; ++i) deep_objects += R"({"a":)";
  deep_objects += "1" + std::string(300, '}');
  EXPECT_FALSE(engine::parse_json(deep_objects).has_value());
  // A large object with repeated keys: first place, last value, as the library keeps them.
  std::string big = "{";
  // Keys repeat every 40 entries: k0 gets 0, 40 and 80 and keeps 80, k19 ends with 99, and k20
  // with 60 because 100 is not reached.
  for (int i = 0; i < 100; ++i)
    big += "\"k" + std::to_string(i % 40) + "\":" + std::to_string(i) + ",";
  // Turns the last comma into the closing brace, which makes the text valid.
  big.back() = '}';
  auto got = engine::parse_json(big);
  ASSERT_TRUE(got.has_value());
  EXPECT_EQ(got->dump(), Json::parse(big).dump());
  EXPECT_EQ(got->size(), 40u);
}

const std::string TEXT_FIXTURE = std::string(TUMBLO_FIXTURE_DIR) + "/server/server_db_text.json";

// Fills every table with the kinds of values a database holds, and the awkward ones: escapes,
// control characters, invalid UTF-8 (written as U+FFFD), non-ASCII keys, whole numbers at the
// edges of both kinds, reals, nesting.
void fill_awkward(ArenaServerDb& db) {
  // Five names, one for each account made by the loop below. The last is empty, and the fourth
  // ends its hex escapes before "akhir" because "a" would be read as a further hex digit.
  const std::string names[] = {"Ünïcödé ✓ 😀", "kutip\"garis\\miring\ttab/", "\x01\x1f\x7f",
                               std::string("rusak\xff\xfe") + "akhir", ""};
  for (int i = 0; i < 5; ++i) {
    // Gives AR-AAAAAA to AR-AAAAAE, so the fixed ids used further down name accounts that exist.
    const std::string id = "AR-AAAAA" + std::string(1, static_cast<char>('A' + i));
    db.put("accounts", id,
           {{"id", id},
            {"name", names[i]},
            {"created", 1750000000.25 + i},
            {"status", "active"},
            {"skin", 24 + i},
            {"level", i == 0 ? 999 : 1},
            {"outfit", {{"hat", "topi_é"}, {"trail", "bintang"}}},
            {"match_stats",
             {{"played", 18446744073709551615ull},
              {"wins", std::numeric_limits<int64_t>::min()},
              {"trophies", -1}}}});
    db.put("token_index", std::string(64, static_cast<char>('a' + i)), id);
    db.put("friends", id, Json::array({"AR-AAAAAA", "AR-AAAAAB"}));
    db.put("requests", id, Json::array());
    db.put("blocks", id, Json::array({"AR-ÅÄÖ"}));
    db.put("recent_players", id, Json::array());
  }
  db.put("qev_index", "0123456789", "AR-AAAAAA");
  // Reports are an array without keys, so the row is pushed onto the table instead of going
  // through put().
  db.table("reports").push_back({{"from", "AR-AAAAAA"},
                                 {"target", "AR-AAAAAB"},
                                 {"reason", "spam"},
                                 {"at", 1750000000.125},
                                 {"match_id", ""}});
  db.put("match_receipts", "M1",
         {{"humans", {"AR-AAAAAA", "AR-AAAAAB"}},
          {"message",
           {{"t", "match_result"},
            {"duration", 61.2},
            {"score", {0, -3}},
            {"results", {{{"id", "AR-AAAAAA"}, {"key", 1e300}, {"place", 1}}}},
            {"names", Json::array()},
            {"tiny", 5e-324},
            {"zero", -0.0},
            {"flags", {true, false, nullptr}}}}});
  db.put("last_match_receipt", "AR-AAAAAA", "M1");
  db.put("settled_matches", "M1", true);
  db.put("activity_outbox", "kunci:ü", {{"kind", "report"}, {"deep", {{"a", {{"b", {{}}}}}}}});
  db.put("active_matches", "M2", Json::array({"AR-AAAAAC"}));
  db.put("cancelled_matches", "AR-AAAAAD", "M0");
  db.put("party_checkpoint", "P1",
         {{"leader", "AR-AAAAAA"}, {"members", {"AR-AAAAAA", "AR-AAAAAB"}}, {"public", false}});
  db.put(
      "ranked", "S1",
      {{"AR-AAAAAA",
        {{"rating", 1200},
         {"played", 3},
         {"history",
          {{{"match_id", "M1"}, {"place", 1}, {"delta", -12}, {"at", 1.5}, {"opponents", {}}}}}}}});
}

// The file that the database's writer has always written: read as it was written, nothing
// dropped, and written again byte for byte. Set TUMBLO_UPDATE_GOLDEN=1 to write it anew (after
// an intended change of the file's content).
TEST(ArenaServerDbText, TheStoredFileIsReadAndWrittenAgainByteForByte) {
  // Any value of the variable starts the rewrite, even an empty one. The checks below then run
  // against the file just written, so in that run they say nothing about the earlier one.
  if (std::getenv("TUMBLO_UPDATE_GOLDEN")) {
    DbFixture g("db_text_golden");
    {
      auto db = g.open();
      fill_awkward(*db);
      ASSERT_TRUE(db->save());
    }
    auto again = g.open();  // what loading adds (lists of every account) is in the file too
    ASSERT_TRUE(again->save());
    fs::copy_file(g.path, TEXT_FIXTURE, fs::copy_options::overwrite_existing);
  }
  DbFixture f("db_text_compat");
  const std::string stored = f.read(TEXT_FIXTURE);
  // A fixture that cannot be read gives "", and stopping here gives a clear failure instead of a
  // comparison with an empty database.
  ASSERT_FALSE(stored.empty());
  f.write(f.path, stored);
  auto db = f.open();
  // An empty log means that loading dropped nothing. The streamed front() is evaluated only when
  // the check fails, which is when the log has a line.
  EXPECT_TRUE(f.log.empty()) << f.log.front();
  EXPECT_EQ(db->table("accounts").size(), 5u);
  EXPECT_EQ(engine::str_of(*db->find("accounts", "AR-AAAAAA"), "name"), "Ünïcödé ✓ 😀");
  // Each of the two invalid bytes became its own U+FFFD, three bytes long in UTF-8.
  EXPECT_EQ(engine::str_of(*db->find("accounts", "AR-AAAAAD"), "name"),
            "rusak\xef\xbf\xbd\xef\xbf\xbd"
            "akhir");
  // This count is the largest unsigned 64-bit number; read as signed or as a real it would not be
  // written back the same.
  EXPECT_TRUE((*db->find("accounts", "AR-AAAAAA"))["match_stats"]["played"].is_number_unsigned());
  ASSERT_TRUE(db->save());
  EXPECT_EQ(f.read(f.path), stored);
}

TEST(ArenaServerDbText, AFileNestedTooDeepIsSetAsideAndTheBackupLoads) {
  DbFixture f("db_load_deep");
  // The brackets are balanced and the text is valid JSON, so the depth limit alone makes this file
  // count as damaged.
  f.write(f.path,
          R"({"accounts":{},"reports":)" + std::string(60000, '[') + std::string(60000, ']') + "}");
  f.write(f.path + ".bak",
          R"({"accounts":{"AR-AAAAAA":{"id":"AR-AAAAAA","name":"Ani","created":1}}})");
  auto db = f.open();
  EXPECT_TRUE(db->has_account("AR-AAAAAA"));
  // Loading from the backup does not write a new main file; the name stays free until the next
  // save.
  EXPECT_FALSE(fs::exists(f.path));
  bool aside = false;
  for (const auto& e : fs::directory_iterator(f.dir))
    aside = aside || e.path().filename().string().rfind("server_db.json.corrupt-", 0) == 0;
  EXPECT_TRUE(aside);
}

// Two runs of three failed saves with a good save after each. A run adds a single failure line,
// and the good save logs the recovery, after which a new failure is reported again.
TEST(ArenaServerDbSave, LogsOneLinePerRunOfFailedWrites) {
  DbFixture f("db_save_failure_runs");
  auto db = f.open();
  auto failed_lines = [&] {
    return std::count_if(f.log.begin(), f.log.end(), [](const std::string& l) {
      return l.find("gagal ditulis") != std::string::npos;
    });
  };
  engine::ScopedIoFaults guard;
  for (int run = 0; run < 2; ++run) {
    for (int i = 0; i < 3; ++i) {
      // Each call arms one failure, so it is repeated for each save. The save after the loop finds
      // none armed and succeeds.
      IoFaults::fail_next(IoOp::Write);
      EXPECT_FALSE(db->save());
    }
    EXPECT_EQ(failed_lines(), run + 1);
    EXPECT_TRUE(db->save());
    EXPECT_NE(f.log.back().find("tertulis lagi"), std::string::npos);
  }
}

}  // namespace
}  // namespace tumblo::server::testing

namespace tumblo::server::testing {
namespace {

using engine::IoFaults;
using engine::IoOp;

// Adding 100000 keeps the digits at six for the indexes used here: 0 gives AR-100000 and 2999
// gives AR-102999.
std::string acc_id(int i) {
  return "AR-" + std::to_string(100000 + i);
}

// Each write is the database's exact text, though only the chunks of rows that changed (or
// could have) are encoded again.
TEST(ArenaServerDbImage, EveryWriteIsTheWholeDatabaseWithOnlyChangedRowsEncoded) {
  DbFixture f("db_image_rows");
  auto db = f.open();
  constexpr int N = 3000;
  for (int i = 0; i < N; ++i)
    db->add_account(acc_id(i), {{"id", acc_id(i)}, {"name", "P" + std::to_string(i)}},
                    "digest" + std::to_string(i));
  // The first save encodes all rows, so each step below is charged only for the rows that its own
  // change touched.
  ASSERT_TRUE(db->save());
  ASSERT_EQ(f.read(f.path), engine::dump_json(db->copy()));
  const size_t chunk = RowChunks::CHUNK_ROWS;
  // A change with the most rows its save may encode again. It is an upper bound, so encoding fewer
  // rows passes as well.
  struct Step {
    const char* what;
    std::function<void()> change;
    size_t most_rows;  // rows the write may encode again
  };
  // The steps run in order on one database and build on each other: the list removal takes out the
  // friend that an earlier step pushed.
  const Step steps[] = {
      {"a read only",
       [&] {
         (void)db->peek("accounts", acc_id(7));
         (void)db->view("friends");
       },
       0},
      {"a name", [&] { (*db->account(acc_id(1500)))["name"] = "Baru"; }, chunk},
      {"a list", [&] { db->list("friends", acc_id(10))->push_back(acc_id(11)); }, chunk},
      {"the first account erased", [&] { db->erase("accounts", acc_id(0)); }, chunk},
      {"keys erased across chunks",
       [&] {
         // The three digests sit far apart at places 5, 1000 and 2999, so at most three chunks
         // change; the unknown key touches none.
         db->erase_keys("token_index", {"digest5", "digest2999", "digest1000", "nope"});
       },
       3 * chunk},
      {"a new account at the end",
       [&] {
         // A new account adds rows at the end of several tables, hence the allowance of six
         // chunks.
         db->add_account("AR-NEW", {{"id", "AR-NEW"}, {"name", "Nu"}}, "digest-new");
       },
       6 * chunk},
      {"an erase rolled back into its place",
       [&] {
         // The put adds the account again at the end and the roll-back returns it to its old
         // place, so the chunk there and the last one may both need encoding.
         db->track_changes();
         db->erase("accounts", acc_id(700));
         db->put("accounts", acc_id(700), {{"id", acc_id(700)}});
         db->roll_back();
       },
       2 * chunk},
      {"a list removal", [&] { db->list_remove("friends", acc_id(10), acc_id(11)); }, chunk},
      {"a whole table taken", [&] { db->table("blocks")[acc_id(3)].push_back(acc_id(4)); },
       static_cast<size_t>(N) + 1},
      {"the report rows",
       [&] {
         // Reports have no keys and are pushed through table(); the single row in the table is all
         // there is to encode.
         db->table("reports").push_back({{"from", "a"}, {"at", 1}});
       },
       1},
  };
  for (const auto& step : steps) {
    step.change();
    ASSERT_TRUE(db->save()) << step.what;
    // Compared with a full encoding of the data, so a chunk that was wrongly reused would show as
    // old text in the file.
    EXPECT_EQ(f.read(f.path), engine::dump_json(db->copy())) << step.what;
    EXPECT_LE(db->rows_encoded(), step.most_rows) << step.what;
  }
}

// The loop goes on while the writer works; a write that fails is rolled back before the next
// one is taken, so its changes never reach a later file.
TEST(ArenaServerDbImage, AFailedWriteIsRolledBackBeforeTheNextOneIsTaken) {
  DbFixture f("db_image_rollback_order");
  auto db = f.open();
  db->put("accounts", "AR-A", {{"id", "AR-A"}});
  ASSERT_TRUE(db->save());
  engine::ScopedIoFaults guard;
  IoFaults::fail_next(IoOp::Write);
  db->track_changes();
  db->put("accounts", "AR-B", {{"id", "AR-B"}});
  // Takes the recorded changes out of the database and ties them to this write. AR-C, put later,
  // is not among them, so undoing the first write cannot remove it.
  auto undo = std::make_shared<ArenaServerDb::Journal>(db->take_changes());
  std::vector<std::string> order;
  db->save_async([&](bool ok) {
    order.push_back(ok ? "first ok" : "first failed");
    if (!ok) db->roll_back(std::move(*undo));
  });
  db->pump();  // the first write is in hand now
  EXPECT_TRUE(db->writing());
  // Changed while the first write is under way. The second write must contain this account but not
  // AR-B, which is still in memory at this moment.
  db->put("accounts", "AR-C", {{"id", "AR-C"}});
  db->save_async([&](bool ok) { order.push_back(ok ? "second ok" : "second failed"); });
  db->finish_writes();
  // The first callback, with its roll-back, ran before the second write was reported, and the
  // single armed failure did not spread to the second write.
  EXPECT_EQ(order, (std::vector<std::string>{"first failed", "second ok"}));
  const std::string text = f.read(f.path);
  EXPECT_NE(text.find("AR-C"), std::string::npos);
  EXPECT_EQ(text.find("AR-B"), std::string::npos);
  EXPECT_FALSE(db->has_account("AR-B"));
}

TEST(ArenaServerDbLoad, BothDamagedCopiesGoAsideAndAreNeverOverwritten) {
  struct Case {
    const char* main;  // nullptr: no main file
    const char* bak;
  };
  // Covers two damaged copies, a damaged backup alone, and a main file that parses but is an array
  // and not an object.
  const Case cases[] = {{"{oops", "[1,"}, {nullptr, "\x01garbage"}, {"[]", "{\"accounts\":"}};
  int n = 0;
  for (const auto& c : cases) {
    DbFixture f("db_load_both_damaged_" + std::to_string(n++));
    if (c.main) f.write(f.path, c.main);
    f.write(f.path + ".bak", c.bak);
    auto db = f.open();
    EXPECT_TRUE(db->view("accounts").empty());
    const std::string stamp = ".corrupt-1750000000";
    if (c.main) {
      EXPECT_EQ(f.read(f.path + stamp), c.main);
    }
    EXPECT_EQ(f.read(f.path + ".bak" + stamp), c.bak);
    EXPECT_FALSE(fs::exists(f.path + ".bak"));
    const auto moved = std::count_if(f.log.begin(), f.log.end(), [](const std::string& l) {
      return l.find("dipindahkan") != std::string::npos;
    });
    // One line for each copy moved: two when both existed, one when there was only a backup.
    EXPECT_EQ(moved, c.main ? 2 : 1);
    EXPECT_TRUE(std::any_of(f.log.begin(), f.log.end(), [](const std::string& l) {
      return l.find("database kosong") != std::string::npos;
    }));
    db->put("accounts", "AR-A", {{"id", "AR-A"}});
    // The first save makes a main file and the second moves it to ".bak", so both names that the
    // damaged files had are used again while the set-aside copies stay.
    ASSERT_TRUE(db->save());
    ASSERT_TRUE(db->save());
    if (c.main) {
      EXPECT_EQ(f.read(f.path + stamp), c.main);
    }
    EXPECT_EQ(f.read(f.path + ".bak" + stamp), c.bak);
    EXPECT_NE(f.read(f.path + ".bak").find("AR-A"), std::string::npos);
  }
}

// Starting with an empty database would let the next save replace the damaged file, so when it
// cannot be moved the server refuses to start and leaves it as it is.
TEST(ArenaServerDbLoad, ADamagedFileThatCannotBeMovedAsideStopsTheStart) {
  Harness h;
  std::ofstream(h.dir + "/server_db.json") << "{damaged";
  {
    engine::ScopedIoFaults guard;
    // The first rename during the start is the one that moves the damaged file aside.
    IoFaults::fail_next(IoOp::Rename);
    EXPECT_FALSE(h.start());
  }
  EXPECT_EQ(h.exit_code, ArenaServer::EXIT_FAILURE_CODE);
  EXPECT_TRUE(h.logged("tidak bisa dipindahkan"));
  auto text = engine::read_file(h.dir + "/server_db.json");
  EXPECT_EQ(text.value_or(""), "{damaged");
}

// After an erasure's write neither the file nor its ".bak" holds the erased account, also when
// the ".bak" cannot be written again (it is removed then).
TEST(ArenaServerDbErase, TheWriteAfterAnErasureLeavesNoCopyOfTheAccount) {
  const int bak_faults[] = {-1, 1};  // none; the second file write (the ".bak" copy) fails
  for (int fault : bak_faults) {
    DbFixture f("db_erase_no_copy_" + std::to_string(fault + 1));
    auto db = f.open();
    const std::string me = "AR-GONE01", other = "AR-STAYS1";
    for (const auto& id : {me, other})
      db->add_account(id, {{"id", id}, {"name", id}}, "digest-" + id);
    (*db->account(me))["qev_uid"] = "1234567890";
    db->put("qev_index", "1234567890", me);
    db->list("friends", other)->push_back(me);
    ASSERT_TRUE(db->save());
    ASSERT_TRUE(db->save());  // the ".bak" holds the account too now
    ASSERT_NE(f.read(f.path + ".bak").find(me), std::string::npos);
    engine::ScopedIoFaults guard;
    // Skipping one write lets the main file through and fails the one that refreshes the backup.
    if (fault >= 0) IoFaults::fail_next(IoOp::Write, fault);
    std::optional<bool> outcome;
    ASSERT_TRUE(db->erase_account(
        "1234567890", [] { return std::string("erased-1"); }, [&](bool ok) { outcome = ok; }));
    db->finish_writes();
    // The erasure succeeds in both cases, since a backup that was removed holds nothing of the
    // account either.
    EXPECT_EQ(outcome, true);
    EXPECT_EQ(f.read(f.path).find(me), std::string::npos);
    EXPECT_EQ(f.read(f.path).find("1234567890"), std::string::npos);
    EXPECT_NE(f.read(f.path).find(other), std::string::npos);
    EXPECT_EQ(f.read(f.path + ".bak").find(me), std::string::npos);
    EXPECT_EQ(f.read(f.path + ".bak").find("1234567890"), std::string::npos);
    if (fault < 0) {
      EXPECT_EQ(f.read(f.path + ".bak"), f.read(f.path));
    }
    // The failed backup write must not leave its temporary file behind, which could hold a copy of
    // the data.
    for (const auto& name : engine::list_dir(f.dir))
      EXPECT_EQ(name.find(".tmp"), std::string::npos) << name;
    // The next ordinary write keeps it so.
    db->put("accounts", "AR-LATER1", {{"id", "AR-LATER1"}});
    // An ordinary save moves the current main file to ".bak"; that file is already without the
    // account, so the backup stays without it too.
    ASSERT_TRUE(db->save());
    EXPECT_EQ(f.read(f.path + ".bak").find(me), std::string::npos);
  }
}

}  // namespace
}  // namespace tumblo::server::testing

namespace tumblo::server::testing {
namespace {

// The reverse index of friend requests follows lists changed by key, whole-table edits,
// erasures and roll-backs, and answers in table order.
TEST(ArenaServerDbIndex, AskedByFollowsEveryChangeOfTheRequestLists) {
  ArenaServerDb db(fresh_dir("db_asked_by") + "/server_db.json", [](const std::string&) {});
  // Collects the keys of the request lists that contain the asker, in the order asked_by() gives
  // them, and leaves out the position that comes with each.
  auto targets = [&](const std::string& asker) {
    std::vector<std::string> out;
    for (const auto& [k, pos] : db.asked_by(asker)) out.push_back(k);
    return out;
  };
  using V = std::vector<std::string>;
  for (const char* id : {"T1", "T2", "T3"}) db.put("requests", id, Json::array());
  EXPECT_EQ(targets("A"), V{});
  db.list("requests", "T3")->push_back("A");
  db.list("requests", "T1")->push_back("A");
  db.list("requests", "T1")->push_back("B");
  // T3 was changed before T1, yet T1 comes first: the answer follows the table and not the order
  // of the changes.
  EXPECT_EQ(targets("A"), (V{"T1", "T3"}));
  EXPECT_EQ(targets("B"), V{"T1"});
  db.list_remove("requests", "T1", "A");
  EXPECT_EQ(targets("A"), V{"T3"});
  // This edit goes through table(), which does not say which list changed, so the index has to
  // notice it without being told the key.
  db.table("requests")["T2"].push_back("A");
  EXPECT_EQ(targets("A"), (V{"T2", "T3"}));
  db.track_changes();
  db.erase("requests", "T2");
  db.put("requests", "T4", Json::array({"A"}));
  EXPECT_EQ(targets("A"), (V{"T3", "T4"}));
  // T2 must return to its place between T1 and T3 and T4 must vanish from the answers; only then
  // is the list T2, T3 again.
  db.roll_back();
  EXPECT_EQ(targets("A"), (V{"T2", "T3"}));
  EXPECT_EQ(targets("B"), V{"T1"});
}

}  // namespace
}  // namespace tumblo::server::testing

namespace tumblo::server::testing {
namespace {

// Two erasures that share one failed write are both undone, the later one first, so that a list
// both changed comes back whole.
TEST(ArenaServerDbErase, ErasuresSharingAFailedWriteAreUndoneNewestFirst) {
  // The shared friends list goes from ONE, TWO, X to TWO, X after the first erasure and to X after
  // the second. Stepping back from the newest passes through the same states to the full list.
  DbFixture f("db_erase_two_failed");
  auto db = f.open();
  for (const std::string id : {"AR-ONE001", "AR-TWO002", "AR-KEEP03"})
    db->add_account(id, {{"id", id}, {"name", id}}, "digest-" + id);
  (*db->account("AR-ONE001"))["qev_uid"] = "1111111111";
  (*db->account("AR-TWO002"))["qev_uid"] = "2222222222";
  db->put("qev_index", "1111111111", "AR-ONE001");
  db->put("qev_index", "2222222222", "AR-TWO002");
  *db->list("friends", "AR-KEEP03") = Json::array({"AR-ONE001", "AR-TWO002", "AR-X"});
  ASSERT_TRUE(db->save());
  const std::string before = engine::dump_json(db->copy());
  engine::ScopedIoFaults guard;
  // A single failure is armed. Both erasures are asked for before any write is finished, so one
  // write carries both and both callbacks report false.
  IoFaults::fail_next(IoOp::Write);
  std::vector<bool> outcomes;
  for (const char* uid : {"1111111111", "2222222222"})
    ASSERT_TRUE(db->erase_account(
        uid, [] { return std::string("erased-1"); }, [&](bool ok) { outcomes.push_back(ok); }));
  db->finish_writes();
  EXPECT_EQ(outcomes, (std::vector<bool>{false, false}));
  EXPECT_EQ(engine::dump_json(db->copy()), before);
}

}  // namespace
}  // namespace tumblo::server::testing

namespace tumblo::server::testing {
namespace {

// Accounts with empty social lists; `bound` gets the public uid "1234567890".
void add_accounts(ArenaServerDb& db, const std::vector<std::string>& ids,
                  const std::string& bound = "") {
  for (const auto& id : ids) db.add_account(id, {{"id", id}, {"name", id}}, "digest-" + id);
  if (bound.empty()) return;
  (*db.account(bound))["qev_uid"] = "1234567890";
  db.put("qev_index", "1234567890", bound);
}

// A file that is absent or does not parse gives null, which differs from a database object, so the
// comparison fails cleanly.
Json file_of(DbFixture& f) {
  return engine::parse_json(f.read(f.path)).value_or(Json());
}

// An erasure whose write fails while other accounts change: the roll-back brings the erased
// account back and leaves every later change of the others as it was made (and acknowledged).
TEST(ArenaServerDbErase, AFailedErasureUndoesOnlyWhatItDid) {
  // X is being erased while Y and Z go on changing lists that the erasure also touched. Restoring
  // whole old tables would wipe out their changes, so the undo has to work entry by entry.
  DbFixture f("db_erase_failed_keeps_later");
  auto db = f.open();
  const std::string x = "AR-XXXXXX", y = "AR-YYYYYY", z = "AR-ZZZZZZ";
  add_accounts(*db, {x, y, z}, x);
  *db->list("friends", x) = {y};
  *db->list("friends", y) = {x};
  *db->list("requests", y) = {z};
  *db->list("recent_players", z) = {x, y};
  db->table("reports") = {{{"from", z}, {"target", x}, {"reason", "spam"}, {"at", 10}}};
  db->table("ranked")["s1"] = {
      {x, {{"rating", 1000}}},
      {y, {{"rating", 990}, {"history", {{{"match_id", "m1"}, {"opponents", {x, z}}}}}}}};
  ASSERT_TRUE(db->save());

  engine::ScopedIoFaults guard;
  IoFaults::fail_next(IoOp::Write);
  std::optional<bool> erased;
  ASSERT_TRUE(db->erase_account(
      "1234567890", [] { return std::string("erased-1"); }, [&](bool ok) { erased = ok; }));
  db->pump();  // the erasure's write is in hand
  ASSERT_TRUE(db->writing());
  // Meanwhile: Y accepts Z's request, Y reports Z, Y's next ranked match is stored.
  ASSERT_TRUE(db->list_remove("requests", y, z));
  db->list("friends", y)->push_back(z);
  db->list("friends", z)->push_back(y);
  db->table("reports").push_back({{"from", y}, {"target", z}, {"reason", "abuse"}, {"at", 20}});
  // The new match goes in at the front and moves m1 from place 0 to 1. Putting X back by the old
  // place would add it to the opponents of m2.
  Json& hist = db->table("ranked")["s1"][y]["history"];
  hist.insert(hist.begin(), Json{{"match_id", "m2"}, {"opponents", {z}}});
  std::optional<bool> later;
  // This save is asked for while the erasure's write is still under way, so it is a second write,
  // and the armed failure hits only the first.
  db->save_async([&](bool ok) { later = ok; });
  db->finish_writes();
  EXPECT_EQ(erased, false);
  EXPECT_EQ(later, true);

  EXPECT_TRUE(db->has_account(x));
  EXPECT_EQ(db->list_view("friends", x), Json::array({y}));
  // Y's list was X, became empty with the erasure and then got Z. The undo returns X to the front
  // and keeps Z.
  EXPECT_EQ(db->list_view("friends", y), Json::array({x, z}));
  EXPECT_EQ(db->list_view("friends", z), Json::array({y}));
  EXPECT_EQ(db->list_view("requests", y), Json::array());
  EXPECT_EQ(db->list_view("recent_players", z), Json::array({x, y}));
  EXPECT_EQ(db->view("reports").size(), 2u);
  // The report against X comes back at its old place 0, before the one that Y made in the
  // meantime.
  EXPECT_EQ(engine::str_of(db->view("reports")[0], "target"), x);
  EXPECT_EQ(db->view("ranked")["s1"][y]["history"][0]["opponents"], Json::array({z}));
  EXPECT_EQ(db->view("ranked")["s1"][y]["history"][1]["opponents"], Json::array({x, z}));
  EXPECT_TRUE(db->view("ranked")["s1"].contains(x));
  EXPECT_EQ(file_of(f), db->copy());  // the later write holds memory as it is

  // Once the fault is gone the erasure goes through; both friends lists agree.
  ASSERT_TRUE(db->erase_account("1234567890", [] { return std::string("erased-2"); }));
  db->finish_writes();
  EXPECT_EQ(db->list_view("friends", y), Json::array({z}));
  EXPECT_EQ(db->list_view("friends", z), Json::array({y}));
  EXPECT_EQ(file_of(f), db->copy());
  EXPECT_EQ(f.read(f.path).find(x), std::string::npos);
}

// A list is made only for an id that names an account.
TEST(ArenaServerDbList, NoListIsMadeForAnIdThatNamesNoAccount) {
  DbFixture f("db_list_unknown");
  auto db = f.open();
  // put() stores only the account row, not its lists, so list() below has to make them on first
  // use.
  db->put("accounts", "AR-HASNT1", {{"id", "AR-HASNT1"}});
  for (auto table : {"friends", "requests", "blocks", "recent_players"}) {
    // The caller gets null and must check it; list_view() instead gives an empty list that can be
    // read straight away.
    EXPECT_EQ(db->list(table, "AR-NOBODY"), nullptr) << table;
    EXPECT_FALSE(db->view(table).contains("AR-NOBODY")) << table;
    EXPECT_TRUE(db->list_view(table, "AR-NOBODY").empty()) << table;
    ASSERT_NE(db->list(table, "AR-HASNT1"), nullptr) << table;
    EXPECT_EQ(db->view(table)["AR-HASNT1"], Json::array()) << table;
  }
}

// What a write killed between its temporary file and the rename leaves is gone at the next start;
// files of other names stay.
TEST(ArenaServerDbLoad, TemporaryCopiesOfAKilledWriteAreRemovedAtStart) {
  DbFixture f("db_load_stale_temps");
  const std::string full = R"({"accounts":{"AR-GONE01":{"id":"AR-GONE01"}}})";
  // A leftover is recognised by the database's full file name, ".tmp." and three further parts, as
  // temp_path_for() builds it.
  const std::vector<std::string> stale = {engine::temp_path_for(f.path),
                                          f.path + ".tmp.4242.17.3fa9c", f.path + ".tmp.1.1.0"};
  // Near misses that must stay: a word in place of the parts, two parts instead of three, a middle
  // part that is not a number, another base name, and the backup.
  const std::vector<std::string> kept = {f.path + ".tmp.notes", f.path + ".tmp.1.2",
                                         f.path + ".tmp.1.x.3", f.dir + "/other.json.tmp.1.2.3",
                                         f.path + ".bak"};
  for (const auto& p : stale) f.write(p, full);
  for (const auto& p : kept) f.write(p, full);
  // The main file is valid and empty, so the account found in the leftovers and in the ".bak" must
  // not show up after the load.
  f.write(f.path, R"({"accounts":{}})");
  auto db = f.open();
  for (const auto& p : stale) EXPECT_FALSE(fs::exists(p)) << p;
  for (const auto& p : kept) EXPECT_TRUE(fs::exists(p)) << p;
  EXPECT_EQ(std::count_if(f.log.begin(), f.log.end(),
                          [](const std::string& l) {
                            return l.find("sisa tulisan database yang terputus dihapus") !=
                                   std::string::npos;
                          }),
            3);
  EXPECT_TRUE(db->view("accounts").empty());
}

// The copies set aside at load may hold an account erased later: they go with the first
// successful write after an erasure (a removal that fails is tried again at the next write).
TEST(ArenaServerDbErase, CopiesSetAsideAtLoadGoWithTheFirstWriteAfterAnErasure) {
  DbFixture f("db_erase_purges_aside");
  auto seed = f.open();
  add_accounts(*seed, {"AR-GONE01", "AR-STAYS1"}, "AR-GONE01");
  // Two saves are needed: the first makes the main file and the second turns it into the backup
  // that the next open falls back to.
  ASSERT_TRUE(seed->save());
  ASSERT_TRUE(seed->save());
  seed.reset();
  f.write(f.path, "{damaged, once held AR-GONE01");
  // Stands for a copy set aside by an earlier load, with its own time in the name; the purge has
  // to find it as well as the one from this load.
  f.write(f.path + ".bak.corrupt-1600000000", "[\"AR-GONE01\"");
  auto db = f.open();
  ASSERT_TRUE(db->has_account("AR-GONE01"));
  const std::vector<std::string> aside = {f.path + ".corrupt-1750000000",
                                          f.path + ".bak.corrupt-1600000000"};
  for (const auto& p : aside) ASSERT_TRUE(fs::exists(p)) << p;
  ASSERT_TRUE(db->save());  // an ordinary write keeps them
  for (const auto& p : aside) EXPECT_TRUE(fs::exists(p)) << p;

  engine::ScopedIoFaults guard;
  IoFaults::fail_next(IoOp::Remove, 1);  // the second copy stays this time
  std::optional<bool> outcome;
  ASSERT_TRUE(db->erase_account(
      "1234567890", [] { return std::string("erased-1"); }, [&](bool ok) { outcome = ok; }));
  db->finish_writes();
  // A copy that could not be removed does not fail the erasure; its removal stays due for the next
  // write.
  EXPECT_EQ(outcome, true);
  // ".bak.corrupt" sorts before ".corrupt", so the one skipped removal is spent on this copy and
  // the armed failure hits the other.
  EXPECT_FALSE(fs::exists(aside[1]));  // removed first (names in order)
  EXPECT_TRUE(fs::exists(aside[0]));
  // An ordinary save without a new erasure is enough to try the removal again.
  ASSERT_TRUE(db->save());
  EXPECT_FALSE(fs::exists(aside[0]));
  for (const auto& name : engine::list_dir(f.dir)) {
    EXPECT_EQ(name.find("corrupt"), std::string::npos) << name;
    EXPECT_EQ(f.read(f.dir + "/" + name).find("AR-GONE01"), std::string::npos) << name;
  }
  auto lines = [&](const std::string& part) {
    return std::count_if(f.log.begin(), f.log.end(),
                         [&](const std::string& l) { return l.find(part) != std::string::npos; });
  };
  // Two removals succeeded over the two writes, and the one failure in between has its own line.
  EXPECT_EQ(lines("dihapus setelah penghapusan akun"), 2);
  EXPECT_EQ(lines("tidak bisa dihapus; dicoba lagi"), 1);
}

// After an erasure the write fails when the ".bak" can be neither written again nor removed: it
// still holds what was removed. The erasure is then undone, so that it is tried again.
TEST(ArenaServerDbErase, ABackupThatCanBeNeitherRefreshedNorRemovedFailsTheWrite) {
  struct Case {
    const char* name;
    int write_skip;   // file writes before the one that fails (-1: none fails)
    int remove_skip;  // removals before the one that fails (-1: none fails)
    bool ok;
    bool bak_left;
  };
  // With one write skipped, the main file is written and the refresh of the backup fails. In the
  // last case one removal is let through as well, and the one that fails is that of the backup.
  const Case cases[] = {{"refreshed", -1, -1, true, true},
                        {"removed", 1, -1, true, false},
                        {"neither", 1, 1, false, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string dir = fresh_dir(std::string("db_writer_bak_") + c.name);
    const std::string path = dir + "/server_db.json";
    // Written twice so that a ".bak" with the old text exists before the write under test.
    ASSERT_TRUE(DbWriter::write_now(path, "old", false));
    ASSERT_TRUE(DbWriter::write_now(path, "old", false));
    engine::ScopedIoFaults guard;
    if (c.write_skip >= 0) IoFaults::fail_next(IoOp::Write, c.write_skip);
    if (c.remove_skip >= 0) IoFaults::fail_next(IoOp::Remove, c.remove_skip);
    EXPECT_EQ(DbWriter::write_now(path, "new", true), c.ok);
    // The main file has the new text in all three cases, even when the call reports failure, so a
    // false result does not mean that the old file is still in place.
    EXPECT_EQ(engine::read_file(path).value_or(""), "new");
    EXPECT_EQ(fs::exists(path + ".bak"), c.bak_left);
    if (c.bak_left) {
      EXPECT_EQ(engine::read_file(path + ".bak").value_or(""), c.ok ? "new" : "old");
    }
  }

  DbFixture f("db_erase_bak_stuck");
  auto db = f.open();
  add_accounts(*db, {"AR-GONE01", "AR-STAYS1"}, "AR-GONE01");
  ASSERT_TRUE(db->save());
  ASSERT_TRUE(db->save());
  {
    engine::ScopedIoFaults guard;
    IoFaults::fail_next(IoOp::Write, 1);
    IoFaults::fail_next(IoOp::Remove, 1);
    std::optional<bool> outcome;
    ASSERT_TRUE(db->erase_account(
        "1234567890", [] { return std::string("erased-1"); }, [&](bool ok) { outcome = ok; }));
    db->finish_writes();
    EXPECT_EQ(outcome, false);
    EXPECT_TRUE(db->has_account("AR-GONE01"));
    EXPECT_TRUE(db->last_write_failed());
  }
  // The failed write had already replaced the main file. This save writes the restored data over
  // it, so file and memory agree again.
  ASSERT_TRUE(db->save());
  EXPECT_EQ(file_of(f), db->copy());
  std::optional<bool> outcome;
  // With no fault armed the same erasure now succeeds, and neither the file nor the backup names
  // the account.
  ASSERT_TRUE(db->erase_account(
      "1234567890", [] { return std::string("erased-1"); }, [&](bool ok) { outcome = ok; }));
  db->finish_writes();
  EXPECT_EQ(outcome, true);
  for (const auto& p : {f.path, f.path + ".bak"})
    EXPECT_EQ(f.read(p).find("AR-GONE01"), std::string::npos) << p;
}

// The console line names the copy that was missing and the one that was damaged.
TEST(ArenaServerDbLoad, TheLineSaysWhichCopyWasMissingAndWhichDamaged) {
  struct Case {
    const char* main;  // nullptr: missing
    const char* bak;   // nullptr: missing
    const char* line;  // after "database <path> "
  };
  const Case cases[] = {
      {"{oops", "[1,", "dan cadangannya rusak; server mulai dengan database kosong"},
      {nullptr, "[1,", "tidak ada dan cadangannya rusak; server mulai dengan database kosong"},
      {"{oops", nullptr, "rusak dan cadangannya tidak ada; server mulai dengan database kosong"},
  };
  int n = 0;
  for (const auto& c : cases) {
    DbFixture f("db_load_which_damaged_" + std::to_string(n++));
    if (c.main) f.write(f.path, c.main);
    if (c.bak) f.write(f.path + ".bak", c.bak);
    auto db = f.open();
    // The whole line is compared and must occur exactly once, so a change of wording or a repeated
    // line fails the test.
    const std::string want = "database " + f.path + " " + c.line;
    EXPECT_EQ(std::count(f.log.begin(), f.log.end(), want), 1) << want;
  }
}

}  // namespace
}  // namespace tumblo::server::testing
