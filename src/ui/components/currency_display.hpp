#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "engine/ui/containers.hpp"
#include "engine/ui/label.hpp"

namespace tumblo {

/// The live balance pill: the currency picture and the balance of GameState, refreshed on every
/// wallet_changed; a changed balance pops the number unless motion is reduced.
class CurrencyDisplay : public engine::PanelContainer {
 public:
  /// A coin pill.
  CurrencyDisplay();
  /// "coin", "diamond" or "token".
  std::string currency = "coin";
  /// The balance on show (none before the first refresh).
  std::optional<int64_t> shown() const { return _shown; }
  /// The balance label (null before entering the tree).
  engine::Label* value_label() const { return _value; }
  /// Reads the balance and shows it when it changed.
  void refresh();

  void enter_tree() override;

 private:
  engine::Label* _value = nullptr;
  std::optional<int64_t> _shown;
};

}  // namespace tumblo
