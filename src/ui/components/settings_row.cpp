#include "src/ui/components/settings_row.hpp"

#include "src/ui/ui_kit.hpp"

namespace tumblo {

SettingsRow::SettingsRow() : engine::PanelContainer() {
  set_name("SettingsRow");
}

SettingsRow* SettingsRow::setup(std::string_view title, std::string_view desc,
                                std::unique_ptr<engine::Control> control, bool stacked) {
  set_theme_type_variation("CardPanel");
  engine::BoxContainer* outer =
      stacked ? static_cast<engine::BoxContainer*>(make_child<engine::VBoxContainer>("Outer"))
              : static_cast<engine::BoxContainer*>(make_child<engine::HBoxContainer>("Outer"));
  outer->add_theme_constant_override("separation", stacked ? 10 : 18);
  auto* col = outer->make_child<engine::VBoxContainer>("Texts");
  col->add_theme_constant_override("separation", 2);
  col->size_flags_horizontal = engine::SizeFlags::EXPAND_FILL;
  col->add_child(UIKit::label(title, "HeaderLabel", 22));
  if (!desc.empty()) {
    auto d = UIKit::label(desc, "CaptionLabel", 16);
    d->set_autowrap_mode(engine::AutowrapMode::Word);
    d->set_custom_minimum_size(engine::Vec2(200, 0));
    col->add_child(std::move(d));
  }
  if (control) {
    control->size_flags_vertical = engine::SizeFlags::SHRINK_CENTER;
    if (stacked) control->size_flags_horizontal = engine::SizeFlags::EXPAND_FILL;
    outer->add_child(std::move(control));
  }
  return this;
}

}  // namespace tumblo
