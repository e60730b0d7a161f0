#pragma once

namespace engine {
class VBoxContainer;
}

namespace tumblo {

class ScreenBase;

/// Adds the frame every menu page shares to `screen`: the page backdrop, a full-window "Margin"
/// inside the safe area (24 px base) and its "Layout" column with `separation` px between rows.
/// Returns the column.
engine::VBoxContainer* add_page_frame(ScreenBase& screen, int separation = 10);

}  // namespace tumblo
