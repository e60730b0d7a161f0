#pragma once

#include <array>
#include <functional>
#include <memory>
#include <string_view>

#include "engine/math/color.hpp"
#include "engine/math/rect2.hpp"
#include "engine/render/draw_list.hpp"
#include "engine/render/texture.hpp"

namespace tumblo {

/// Every icon name UiIcon draws (IconKind); any other name draws nothing.
inline constexpr std::array<std::string_view, 35> ICON_KINDS = {
    "coin",  "diamond", "token",    "infinity", "people", "podium", "adventure", "user",  "smile",
    "shop",  "heart",   "star",     "pause",    "play",   "back",   "left",      "right", "exit",
    "jump",  "retry",   "settings", "map",      "cat",    "shirt",  "trophy",    "lock",  "plus",
    "wheel", "sound",   "chest",    "crown",    "flag",   "gift",   "clock",     "gate"};

/// True when `kind` is one of ICON_KINDS.
bool is_icon_kind(std::string_view kind);
/// True for the three currency pictures ("coin", "diamond", "token").
bool is_currency_kind(std::string_view kind);

/// Gives the packaged picture of a currency kind (null when it is missing).
using CurrencyTextureFn = std::function<std::shared_ptr<engine::Texture>(std::string_view)>;

/// Draws icon `kind` in `tint` into the largest square that fits `rect`, centred, on a
/// 32 × 32 unit grid scaled to it. Currency kinds draw their picture untinted through `textures`.
/// Unknown or empty kinds draw nothing.
void paint_icon(engine::DrawList& dl, std::string_view kind, const engine::Rect2& rect,
                const engine::Color& tint, const CurrencyTextureFn& textures = {});

/// paint_icon through a process-wide cache of finished geometry per kind, rectangle and tint
/// (currency pictures included): equal icons are tessellated once and copied afterwards.
void paint_icon_cached(engine::DrawList& dl, std::string_view kind, const engine::Rect2& rect,
                       const engine::Color& tint, const CurrencyTextureFn& textures = {});

}  // namespace tumblo
