/*
 * Turns a numeric skin id into the fixed data of a character: fur, species, cream, limb and toe
 * colours, and for ids 24 to 53 an outfit record. The tables are filled during static
 * initialisation and const from then on, so the lookups share no changing state and need no call
 * order among themselves. The name from species_for_skin is what the cream, limb and toe helpers
 * branch on, while _skin_look supplies the record whose own cream overrides the species default.
 * In these two lookups an unknown id falls back to a cat and an empty record instead of failing.
 */
#include <algorithm>

#include "src/characters/animal_model.hpp"

namespace tumblo {

namespace {

// Hero looks, one record per skin id; parsed once at start-up.
constexpr const char* LOOKS_TEXT = R"({
    "24": {"fur":"eda34f","cream":"fff0d8","stripes":1,"brow":"happy","mouth":"grin","top":["jersey","e8433f","ffffff"],"legs":["shorts","2b2d36"],"shoes":["e8433f","ffffff"],"hat":["none"],"extra":[["bandage"]],"rarity":"common","hero":"Dizo"},
    "25": {"fur":"eda34f","cream":"fff0d8","stripes":1,"brow":"happy","mouth":"grin","top":["hoodie","1fb5a5","ffc93c","a64fd6"],"legs":["shorts","3a3f4b"],"shoes":["e8433f","20c3b4"],"hat":["cap_back","26324f","ffc93c"],"extra":[],"rarity":"rare","hero":"Dizo"},
    "26": {"fur":"eda34f","cream":"fff0d8","stripes":1,"brow":"happy","mouth":"open","top":["jacket","2e3e6b","e8433f"],"legs":["shorts","6c7486"],"shoes":["7a4e30","f3e2c7"],"hat":["aviator","4a3426","5fd6e6"],"extra":[["scarf","e8433f"],["crate","c8924a"]],"rarity":"special","hero":"Dizo"},
    "27": {"fur":"eda34f","cream":"fff0d8","stripes":1,"brow":"angry","mouth":"fang","top":["vest","b98a55","e8433f"],"legs":["pants","6c7486"],"shoes":["7a4e30","5a3e2b"],"hat":["box","c8a06a","8f6a3e"],"extra":[["scarf","3f357a"],["cape","a67a4a"]],"rarity":"epic","hero":"Dizo"},
    "28": {"fur":"eda34f","cream":"fff0d8","stripes":1,"brow":"smug","mouth":"fang","glow":"ffc93c","top":["coat","2b2533","ff4fa8"],"legs":["pants","1f1b26"],"shoes":["ff4fa8","2b2533"],"hat":["crown_cap","2b2533","e8433f"],"extra":[["furcollar","f3eadf"],["chain","ffc93c"]],"rarity":"legend","hero":"Dizo"},
    "29": {"fur":"f08a3c","cream":"ffe6cf","stripes":1,"brow":"angry","mouth":"fang","glow":"ff4fd8","top":["hoodie","34265a","ff4fd8","34265a"],"legs":["pants","241b3d"],"shoes":["47f0ff","ff4fd8"],"hat":["hood","34265a","ff4fd8"],"extra":[["visor","47f0ff"],["cubes","ff4fd8","47f0ff"]],"rarity":"mythic","hero":"Dizo"},
    "30": {"fur":"fff6f6","cream":"fff6f6","brow":"happy","mouth":"open","top":["jersey","e8433f","ffc93c"],"legs":["shorts","2b2d36"],"shoes":["e8433f","ffffff"],"hat":["bandana","e8433f","ffffff"],"extra":[["bandage"],["pack","ffc93c"]],"rarity":"common","hero":"Momo"},
    "31": {"fur":"fff6f6","cream":"fff6f6","brow":"happy","mouth":"grin","top":["overalls","3b6fc4","6fbf5a"],"legs":["pants","3b6fc4"],"shoes":["7a4e30","f3e2c7"],"hat":["straw","e9c26b","ff86b6"],"extra":[["basket","c8924a"]],"rarity":"rare","hero":"Momo"},
    "32": {"fur":"fff6f6","cream":"fff6f6","brow":"happy","mouth":"open","top":["jacket","8a5a36","f3e2c7"],"legs":["pants","6b4a30"],"shoes":["5a3e2b","c8924a"],"hat":["aviator","6b4a30","5fd6e6"],"extra":[["furcollar","f3e2c7"],["rocket","c8d2dc"],["satchel","c8924a"]],"rarity":"special","hero":"Momo"},
    "33": {"fur":"fff6f6","cream":"fff6f6","brow":"smug","mouth":"grin","top":["coat","6a3fb0","ffc93c"],"legs":["pants","3a2a5e"],"shoes":["ffc93c","6a3fb0"],"hat":["tophat","4b2a7a","ffc93c"],"extra":[["bowtie","ffc93c"],["cards","ffffff"]],"rarity":"epic","hero":"Momo"},
    "34": {"fur":"fff6f6","cream":"fff6f6","brow":"calm","mouth":"smile","glow":"ffe58a","top":["robe","f4eee2","7a5bc7"],"legs":["none"],"shoes":[],"hat":["moon","ffc93c","fff3a1"],"extra":[["beads","ffc93c"],["staff","ffc93c"]],"rarity":"legend","hero":"Momo"},
    "35": {"fur":"eadfff","cream":"fff6ff","brow":"happy","mouth":"open","glow":"b98cff","top":["hoodie","8fe9ff","ff9ee2","c7a8ff"],"legs":["pants","c7a8ff"],"shoes":["8fe9ff","ff9ee2"],"hat":["stargoggles","ff9ee2","8fe9ff"],"extra":[["cubes","8fe9ff","ff9ee2"]],"rarity":"mythic","hero":"Momo"},
    "36": {"fur":"fbfaf6","cream":"fbfaf6","brow":"happy","mouth":"open","top":["jersey","e8433f","ffffff"],"legs":["shorts","e8433f"],"shoes":["e8433f","ffffff"],"hat":["none"],"extra":[["bun","fff7e8"]],"rarity":"common","hero":"Pao"},
    "37": {"fur":"fbfaf6","cream":"fbfaf6","brow":"happy","mouth":"grin","top":["apron","2e3e6b","f4f0e6"],"legs":["pants","6b4a30"],"shoes":["5a3e2b","c8924a"],"hat":["bandana","e8433f","ffffff"],"extra":[["bowl","e8433f"],["scarf","ffc93c"]],"rarity":"rare","hero":"Pao"},
    "38": {"fur":"fbfaf6","cream":"fbfaf6","brow":"happy","mouth":"open","top":["vest","4f9a4a","e9c26b"],"legs":["pants","f0e2c4"],"shoes":["7a4e30","f3e2c7"],"hat":["leaf","6fbf5a","3d8b3d"],"extra":[["drum","9ccc65"],["beads","8a5a36"]],"rarity":"special","hero":"Pao"},
    "39": {"fur":"fbfaf6","cream":"fbfaf6","brow":"angry","mouth":"grin","top":["armor","4b3c8f","ffc93c"],"legs":["pants","2e2650"],"shoes":["2e2650","ffc93c"],"hat":["general","4b3c8f","ffc93c"],"extra":[["bun","fff7e8"]],"rarity":"epic","hero":"Pao"},
    "40": {"fur":"fbfaf6","cream":"fbfaf6","brow":"smug","mouth":"grin","glow":"ffc93c","top":["robe","c8322f","ffc93c"],"legs":["none"],"shoes":[],"hat":["emperor","ffc93c","c8322f"],"extra":[["furcollar","fff3dc"],["chain","ffc93c"]],"rarity":"legend","hero":"Pao"},
    "41": {"fur":"fbfaf6","cream":"fbfaf6","brow":"calm","mouth":"smile","glow":"ff9ee2","top":["robe","f6f4ff","2b2d36"],"legs":["none"],"shoes":[],"hat":["none"],"extra":[["ink","2b2d36"],["lotus","ff9ee2"],["cubes","ff9ee2","c7a8ff"]],"rarity":"mythic","hero":"Pao"},
    "42": {"fur":"f08a3c","cream":"fff3e3","brow":"smug","mouth":"fang","top":["none"],"legs":["none"],"shoes":["e8433f","ffffff"],"hat":["none"],"extra":[["scarf","d63a3a"],["cape","d63a3a"]],"rarity":"common","hero":"Kiko"},
    "43": {"fur":"f08a3c","cream":"fff3e3","brow":"happy","mouth":"grin","top":["vest","7a7a3a","c9a46a"],"legs":["shorts","6b6b35"],"shoes":["5a3e2b","c8924a"],"hat":["explorer","c9a46a","6b4a30"],"extra":[["scarf","d63a3a"],["pack","8a6a3a"],["lantern","ffcf5a"]],"rarity":"rare","hero":"Kiko"},
    "44": {"fur":"f08a3c","cream":"fff3e3","brow":"happy","mouth":"open","top":["overalls","8a5a36","e9dcc4"],"legs":["pants","8a5a36"],"shoes":["5a3e2b","c8924a"],"hat":["monogoggle","c8924a","5fd6e6"],"extra":[["tools","6b4a30"],["bulb","fff07c"]],"rarity":"special","hero":"Kiko"},
    "45": {"fur":"f08a3c","cream":"fff3e3","brow":"smug","mouth":"fang","top":["coat","6a3fb0","2b2533"],"legs":["pants","1f1b26"],"shoes":["1f1b26","ffc93c"],"hat":["tophat","1f1b26","b56bff"],"extra":[["cape","8a4fd6"],["cards","ffffff"]],"rarity":"epic","hero":"Kiko"},
    "46": {"fur":"f08a3c","cream":"fff3e3","brow":"smug","mouth":"grin","glow":"ff9e2c","top":["robe","c8322f","ffc93c"],"legs":["none"],"shoes":[],"hat":["kitsune","ffffff","e8433f"],"extra":[["lantern","ff5e36"],["flames","ff9e2c","ffd84a"]],"rarity":"legend","hero":"Kiko"},
    "47": {"fur":"4b2a7a","cream":"8a6cc8","brow":"angry","mouth":"fang","eyes":"glow","glow":"b56bff","top":["robe","2b1d4f","b56bff"],"legs":["none"],"shoes":[],"hat":["witch","2b1d4f","b56bff"],"extra":[["lantern","c77dff"],["cubes","b56bff","47f0ff"]],"rarity":"mythic","hero":"Kiko"},
    "48": {"fur":"8a5a3c","cream":"e8c49a","brow":"happy","mouth":"open","top":["jersey","e8433f","ffffff"],"legs":["shorts","2b2d36"],"shoes":["e8433f","ffffff"],"hat":["goggles","4a3426","5fd6e6"],"extra":[["bandage"]],"rarity":"common","hero":"Boba"},
    "49": {"fur":"8a5a3c","cream":"e8c49a","brow":"happy","mouth":"grin","top":["jacket","c9a46a","8a6a3a"],"legs":["pants","6b4a30"],"shoes":["5a3e2b","c8924a"],"hat":["beanie","3b6fc4","ffffff"],"extra":[["scarf","3b6fc4"],["pack","6b8a3a"],["mug","ffffff"]],"rarity":"rare","hero":"Boba"},
    "50": {"fur":"8a5a3c","cream":"e8c49a","brow":"happy","mouth":"open","top":["overalls","6b4a30","e9c26b"],"legs":["pants","6b4a30"],"shoes":["5a3e2b","c8924a"],"hat":["goggles","4a3426","ffc93c"],"extra":[["barrel","c8924a"],["tools","4a3426"]],"rarity":"special","hero":"Boba"},
    "51": {"fur":"8a5a3c","cream":"e8c49a","brow":"angry","mouth":"fang","top":["none"],"legs":["shorts","6a3fb0"],"shoes":["6a3fb0","ffffff"],"hat":["none"],"extra":[["belt","6a3fb0","ffc93c"],["pads","8d8f99"],["bandage"]],"rarity":"epic","hero":"Boba"},
    "52": {"fur":"8a5a3c","cream":"e8c49a","brow":"smug","mouth":"grin","glow":"8fe9ff","top":["coat","f3f3f7","3b6fc4"],"legs":["pants","3b4f7a"],"shoes":["5a6b8a","f3f3f7"],"hat":["horns","3b6fc4","f3f3f7"],"extra":[["furcollar","ffffff"]],"rarity":"legend","hero":"Boba"},
    "53": {"fur":"4a3028","cream":"7a4a36","brow":"angry","mouth":"fang","eyes":"glow","glow":"ff7a1a","top":["none"],"legs":["none"],"shoes":[],"hat":["none"],"extra":[["lava","ff7a1a"],["marshmallow","fff7ee"],["flames","ff5e1a","ffd84a"]],"rarity":"mythic","hero":"Boba"}
})";

// Skin ids that all lie below 17, where species_for_skin answers cat. cream_for reads this array
// for cats alone, so adding an id of another species has no effect.
constexpr std::array<int, 6> GREY_BLUE_CATS = {2, 3, 9, 12, 15, 16};

}  // namespace

// Indexed by skin id, so inserting a colour in the middle shifts the skins after it. The 54
// entries cover ids 0 to 53. From index 24 on, each colour repeats the fur field of the matching
// record, for example 4b2a7a for skin 47, so the two have to be changed together to stay equal.
const std::array<std::string_view, 54> AnimalModel::FURS = {
    "eda34f", "e7e7ef", "353e56", "71768e", "b5ce8a", "eac18c", "c5a0e8", "e9daca", "e8b376",
    "dc9495", "f4ead8", "a3bace", "8399ad", "c1aecf", "edbc47", "69c8c1", "acddd9", "f7ecee",
    "f7f5ef", "f08a3c", "ffd84a", "2f3a4f", "7fd37a", "a9adbb", "eda34f", "eda34f", "eda34f",
    "eda34f", "eda34f", "f08a3c", "fff6f6", "fff6f6", "fff6f6", "fff6f6", "fff6f6", "eadfff",
    "fbfaf6", "fbfaf6", "fbfaf6", "fbfaf6", "fbfaf6", "fbfaf6", "f08a3c", "f08a3c", "f08a3c",
    "f08a3c", "f08a3c", "4b2a7a", "8a5a3c", "8a5a3c", "8a5a3c", "8a5a3c", "8a5a3c", "4a3028",
};

// Ids 0 to 16 have no entry, because species_for_skin answers cat for an id it can't find here.
const std::map<int, std::string_view> AnimalModel::SPECIES = [] {
  std::map<int, std::string_view> m = {{17, "bunny"},   {18, "panda"}, {19, "fox"},  {20, "duck"},
                                       {21, "penguin"}, {22, "frog"},  {23, "koala"}};
  // Hero skins come in runs of six per hero, in the order of the records above, which lets the
  // species be computed instead of listed.
  for (int id = 24; id <= 53; ++id) {
    static constexpr std::array<std::string_view, 5> HERO_SPECIES = {"cat", "bunny", "panda", "fox",
                                                                     "bear"};
    // Integer division picks the run: id 29 gives 5 / 6 = 0, cat; id 30 gives 6 / 6 = 1, bunny; id
    // 53 gives 29 / 6 = 4, bear. An id of 54 would index 5, past the end, so a longer range needs
    // a sixth species too.
    m[id] = HERO_SPECIES[(id - 24) / 6];
  }
  return m;
}();

// Cat is absent because its default depends on the skin id and is chosen in cream_for. A species
// that is neither cat nor listed here gets an empty default.
const std::map<std::string_view, std::string_view> AnimalModel::CREAMS = {
    {"bunny", "fff6f6"},   {"panda", "fbfaf6"}, {"fox", "fff3e3"},   {"duck", "fff3b8"},
    {"penguin", "f7f7f2"}, {"frog", "e6f6c0"},  {"koala", "ecebf1"}, {"bear", "e8c49a"}};

// The parsed value is taken straight out of the optional, so LOOKS_TEXT has to stay valid JSON.
// The top, legs and hat lists start with a kind followed by its colours, with "none" for a bare
// slot, while shoes holds colours alone and may be empty.
const engine::Json AnimalModel::LOOKS = *engine::parse_json(LOOKS_TEXT);

// Keyed by the names in the records' hero field, which have to match exactly, capitals included.
// The path belongs to the hero, not the skin, so ids 24 to 29 share one.
const std::map<std::string_view, std::string_view> AnimalModel::V126_MODELS = {
    {"Dizo", "data/models/dizo_v126.json"},
    {"Momo", "data/models/momo_v126.json"},
    {"Pao", "data/models/pao_v126.json"},
    {"Kiko", "data/models/kiko_v126.json"},
    {"Boba", "data/models/boba_v126.json"}};

// Negative ids and ids above 53 also come back as cat. The view refers to a string literal, so a
// caller may hold it without copying.
std::string_view AnimalModel::species_for_skin(int skin_id) {
  auto it = SPECIES.find(skin_id);
  return it == SPECIES.end() ? std::string_view("cat") : it->second;
}

// Works in two stages, a species default and then the look's own value on top. With an empty look,
// skin 5 gives fff0cd and skin 9 gives b5c5c9; skin 47 starts from the fox default fff3e3 but ends
// with 8a6cc8 from its record.
std::string AnimalModel::cream_for(int skin_id, std::string_view species,
                                   const engine::Json& look) {
  std::string cream;
  if (species == "cat") {
    const bool grey =
        std::find(GREY_BLUE_CATS.begin(), GREY_BLUE_CATS.end(), skin_id) != GREY_BLUE_CATS.end();
    cream = grey ? "b5c5c9" : "fff0cd";
  } else if (auto it = CREAMS.find(species); it != CREAMS.end()) {
    cream = it->second;
  }
  // Read last so the look wins over both branches. An empty value counts as absent, so a record
  // can't blank out the default.
  const std::string own = engine::str_of(look, "cream");
  return own.empty() ? cream : own;
}

// Pandas get dark limbs whatever fur is passed in: skin 36 has fur fbfaf6 but limbs 2b2d36. The
// match is exact and case-sensitive.
std::string AnimalModel::limb_for(std::string_view species, std::string_view fur) {
  return species == "panda" ? std::string("2b2d36") : std::string(fur);
}

// Outside ducks and penguins the toes reuse the cream argument, so pass the result of cream_for,
// or a look's own cream will not reach them.
std::string AnimalModel::toe_for(std::string_view species, std::string_view cream) {
  return species == "duck" || species == "penguin" ? std::string("f39a3b") : std::string(cream);
}

// Never returns a null pointer, so the result can be dereferenced without a test; ids 0 to 23 get
// the empty object. As the pointer owns nothing, its use count is zero and a weak_ptr made from it
// is expired at once.
std::shared_ptr<const engine::Json> AnimalModel::_skin_look(int skin) const {
  // Static so that its address outlives the call; a plain local would leave the returned pointer
  // dangling.
  static const engine::Json EMPTY = engine::Json::object();
  auto it = LOOKS.find(std::to_string(skin));
  // Non-owning pointers into the shared table: the entry itself, never a copy.
  return std::shared_ptr<const engine::Json>(std::shared_ptr<const engine::Json>(),
                                             it == LOOKS.end() ? &EMPTY : &*it);
}

}  // namespace tumblo
