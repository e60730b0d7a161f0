#pragma once

// The whole program on a fake clock with the account service pointed at the test double on
// 127.0.0.1, the settings screen on its account tab, and helpers to press, type and pump.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/render3d/gl_viewport_backend.hpp"
#include "engine/scene3d/sub_viewport.hpp"
#include "engine/ui/label.hpp"
#include "src/account/qev_account.hpp"
#include "src/ui/screen_base.hpp"
#include "src/ui/account/qev_account_dialog.hpp"
// Before the double: a system header it pulls in defines FAR, a GestureRouter constant.
#include "tests/src/app/screen_rig.hpp"
#include "tests/src/account/account_double.hpp"
#include "tests/src/account/fake_session_store.hpp"

namespace tumblo::test {

struct AccountDialogRig : ScreenRig {
  tumblo::testing::AccountDouble svc;
  QevAccount* account = nullptr;
  tumblo::testing::FakeSessionStore* store = nullptr;
  std::filesystem::path folder;
  std::unique_ptr<engine::GlViewport3DBackend> backend3d;

  explicit AccountDialogRig(engine::Vec2 size = {1280, 720}, bool configured = true,
                            std::vector<std::string> args = {})
      : ScreenRig(size, std::move(args), true) {
    folder = std::filesystem::path(dir.path()) / "account";
    std::filesystem::create_directories(folder);
    EXPECT_TRUE(svc.start());
    if (engine::Node* old = tree.root()->get_node(QevAccount::NODE_NAME)) old->free_now();
    AccountConfig c;
    if (configured) {
      c.endpoint = svc.base();
      c.arena_host = "arena.example.test";
      c.legal_origin = "https://legal.example.test";
      c.data_folder = folder.string();
      c.request_timeout_s = 5.0;
    }
    auto s = std::make_unique<tumblo::testing::FakeSessionStore>((folder / "session.json").string());
    store = s.get();
    account = tree.root()->add_child(std::make_unique<QevAccount>(c, std::move(s)));
  }
  ~AccountDialogRig() {
    svc.stop();
    if (device) device->make_current();
    backend3d.reset();
  }

  /// Frames (the clock moves 1/60 s each) until `pred` holds, serving the transport between.
  template <class P>
  bool pump_until(P pred, int limit = 3000) {
    for (int i = 0; i < limit && !pred(); ++i) {
      account->http().wait(2);
      frames(1.0 / 60);
    }
    return pred();
  }
  template <class T>
  T await(engine::Future<T> f) {
    pump_until([&] { return f.ready(); });
    EXPECT_TRUE(f.ready());
    return f.ready() ? *f.value() : T{};
  }
  /// A verified e-mail user on the double.
  tumblo::testing::AccountDouble::User add_user() {
    tumblo::testing::AccountDouble::User u;
    u.id = "0f8fad5b-d9cb-469f-a165-70867728950e";
    u.uid = "4820193746";
    u.email = "rina@example.test";
    u.password = "correct horse battery";
    u.email_verified = true;
    svc.add_user(u);
    return u;
  }
  /// Signs the verified e-mail user in on the service (no dialog involved).
  tumblo::testing::AccountDouble::User sign_in() {
    auto u = add_user();
    EXPECT_TRUE(await(account->login_qev(u.email, u.password)));
    return u;
  }
  /// The body text of the newest app dialog (an alert), or "".
  std::string alert_text() {
    engine::Node* layer = host->dialogs();
    if (!layer || layer->children().empty()) return "";
    auto* body = layer->children().back()->find_as<engine::Label>("Body");
    return body ? body->text() : "";
  }
  /// Goes to the settings screen's account tab and presses "Akun".
  QevAccountDialog* open_dialog() {
    to_lobby();
    go("settings", {{"tab", "account"}});
    auto* row = find<engine::Control>("Row_QEV Account");
    EXPECT_NE(row, nullptr);
    if (!row) return nullptr;
    press(row->find_as<engine::BaseButton>("PremiumButton"));
    frames(0.2);
    return dialog();
  }
  QevAccountDialog* dialog() {
    engine::Node* cur = router().current();
    return cur ? dynamic_cast<QevAccountDialog*>(cur->get_node(QevAccountDialog::NODE_NAME))
               : nullptr;
  }
  /// Presses a button the way the GUI does (press signals in order).
  static void press(engine::BaseButton* b) {
    ASSERT_NE(b, nullptr);
    b->button_down.emit();
    b->pressed.emit();
    b->button_up.emit();
  }
  /// Types `text` into a field: the focus (the field may be scrolled out of view), then the
  /// characters at the caret.
  void type(engine::LineEdit* field, const std::string& text) {
    ASSERT_NE(field, nullptr);
    field->grab_focus();
    field->set_caret_column(static_cast<int>(field->text().size()));
    field->insert_text_at_caret(text);
  }
  /// Saves a picture under test-output/account_ui/.
  bool dialog_shot(const std::string& name) {
    if (!device) return false;
    gui->update_layout();
    // The 3D hero previews draw into their sub-viewports first.
    if (!backend3d) backend3d = std::make_unique<engine::GlViewport3DBackend>(*device);
    if (backend3d->ok()) engine::render_sub_viewports(tree, *backend3d);
    gui->render(*device);
    last = gui->read_back(*device);
    const auto out = std::filesystem::path(TUMBLO_TEST_OUTPUT_DIR) / "account_ui";
    std::filesystem::create_directories(out);
    return engine::save_png((out / (name + ".png")).string(), last);
  }
};

}  // namespace tumblo::test
