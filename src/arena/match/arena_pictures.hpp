#pragma once

#include <string_view>

namespace tumblo::arena {

/// One arena picture: its path under the arena art folder and its size in px.
struct ArenaPictureSpec {
  std::string_view path;  ///< Path without ".png".
  int w, h;               ///< Size (px).
};

/// The pictures an obstacle kind (or the match) draws, by kind.
struct KindPictures {
  std::string_view kind;             ///< Obstacle type, "fx" or "ui".
  std::string_view pictures[6];      ///< Picture paths (empty entries end the list).
};

/// Tile pieces every material has.
inline constexpr std::string_view TILE_PIECES[] = {"small", "corner_left", "center", "corner_right", "edge"};

/// Pictures of each obstacle kind, the effects and the pads.
inline constexpr KindPictures KIND_PICTURES[] = {
    {"swing_hammer", {"obstacles/swing_hammer/arm", "obstacles/swing_hammer/head", "obstacles/swing_hammer/pivot"}},
    {"rotating_bar", {"obstacles/rotating_bar/bar", "obstacles/rotating_bar/hub"}},
    {"moving_platform", {"tiles/moving/moving_platform"}},
    {"conveyor", {"tiles/moving/conveyor"}},
    {"steam_vent", {"obstacles/steam_vent/vent", "obstacles/steam_vent/steam"}},
    {"spike_trap", {"obstacles/spike_trap/spikes"}},
    {"laser", {"obstacles/laser/emitter", "obstacles/laser/beam"}},
    {"cannon", {"obstacles/cannon/cannon", "obstacles/cannon/ball"}},
    {"roller", {"obstacles/cannon/ball"}},
    {"bounce_jelly", {"obstacles/bounce_jelly/jelly"}},
    {"slime", {"hazards/slime/slime"}},
    {"water", {"hazards/water/water"}},
    {"checkpoint", {"interactives/checkpoint/pole", "interactives/checkpoint/pole_active"}},
    {"finish", {"interactives/finish_gate/gate"}},
    {"door", {"interactives/door/door"}},
    {"switch", {"interactives/switch/button", "interactives/switch/button_pressed"}},
    {"breakable_box", {"interactives/breakable_box/box", "interactives/breakable_box/box_broken"}},
    {"powerup", {"items/powerup_box/box"}},
    {"coins", {"items/coin/coin"}},
    {"falling_tile", {"obstacles/falling_tile/tile_cracked"}},
    {"push_wall", {"obstacles/push_wall/block"}},
    {"lava", {"hazards/lava/lava"}},
    {"magma_geyser", {"obstacles/magma_geyser/geyser_base", "obstacles/magma_geyser/magma_column"}},
    {"fx", {"fx/kick/kick", "fx/push/push", "fx/dash/dash", "fx/stun/stun", "fx/fall/fall", "fx/win/confetti"}},
    {"ui", {"ui/controls/left", "ui/controls/right", "ui/controls/jump", "ui/controls/kick", "ui/controls/dash",
            "ui/controls/banana"}},
};

}  // namespace tumblo::arena
