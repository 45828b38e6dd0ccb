/*
 * Holds the catalog's fixed identity table as compile-time data, with no code that runs. Rows
 * stand in number order, so catalog number n sits at index n - 1, and the habitats form unbroken
 * runs: 12 on the surface, 12 underwater, 16 on land, 4 in the sky and 6 in space. Being inline,
 * the table is one object shared by the translation units that include it.
 */
#pragma once

#include <array>
#include <string_view>

namespace dazir_content {

// Who each catalog number is: identity, names, habitat and the motion label carried with the asset.
struct CatalogIdentity {
    // Counts from 1, not 0: number 13, the sardine school, is catalogIdentities[12]. Reordering
    // rows without renumbering them would break that rule.
    int number;
    // Lower-case ASCII with underscores and unique in the table, unlike zone and behavior, which
    // repeat. The views point at string literals, so they stay valid for the whole run and own
    // nothing.
    std::string_view id;
    // Text outside ASCII, so its size() counts encoded bytes rather than characters.
    std::string_view name;
    std::string_view nameEn;
    std::string_view zone;
    // Several rows may share a label, as 1, 3, 5, 6 and 7 share "drift"; a misspelt one still
    // compiles.
    std::string_view behavior;
};

// The size is written out: a fifty-first row fails to compile, while a removed row leaves a last
// entry with number 0 and empty strings.
inline constexpr std::array<CatalogIdentity, 50> catalogIdentities = {{
    {1, "driftwood", "漂流木", "Driftwood", "surface", "drift"},
    {2, "message_bottle", "漂流瓶", "Message Bottle", "surface", "lamp_bottle"},
    {3, "keepsake_raft", "旧物筏", "Keepsake Raft", "surface", "drift"},
    {4, "glass_float", "玻璃浮灯", "Glass Float", "surface", "lit_float"},
    {5, "mended_raft", "补丁木筏", "Mended Raft", "surface", "drift"},
    {6, "sprouting_crate", "发芽木箱", "Sprouting Crate", "surface", "drift"},
    {7, "floating_greens", "浮绿岛", "Floating Greens", "surface", "drift"},
    {8, "paper_boat", "纸船", "Paper Boat", "surface", "boat"},
    {9, "bell_buoy", "铃浮标", "Bell Buoy", "surface", "buoy"},
    {10, "patched_sailboat", "补丁帆船", "Patched Sailboat", "surface", "sail"},
    {11, "solar_skiff", "太阳小艇", "Solar Skiff", "surface", "sail"},
    {12, "lantern_boat", "灯船", "Lantern Boat", "surface", "lantern_boat"},
    {13, "sardine_school", "沙丁鱼群", "Sardine School", "underwater", "swim"},
    {14, "leaping_dolphin", "跃海豚", "Leaping Dolphin", "underwater", "leap"},
    {15, "sea_turtle", "海龟", "Sea Turtle", "underwater", "swim"},
    {16, "manta_ray", "蝠鲼", "Manta Ray", "underwater", "swim"},
    {17, "moon_jelly", "月水母", "Moon Jelly", "underwater", "bob"},
    {18, "seahorse", "海马", "Seahorse", "underwater", "hold"},
    {19, "hermit_crab", "寄居蟹", "Hermit Crab", "underwater", "crawl"},
    {20, "octopus", "章鱼", "Octopus", "underwater", "reach"},
    {21, "ribbon_eel", "飘带鳗", "Ribbon Eel", "underwater", "swim"},
    {22, "coral_mound", "珊瑚丘", "Coral Mound", "underwater", "grow"},
    {23, "sea_anemone", "海葵", "Sea Anemone", "underwater", "sway"},
    {24, "comb_jelly", "栉水母", "Comb Jelly", "underwater", "bob"},
    {25, "crevice_flower", "石缝花", "Crevice Flower", "land", "sway"},
    {26, "curled_fern", "卷叶蕨", "Curled Fern", "land", "sway"},
    {27, "basking_seal", "晒太阳的海豹", "Basking Seal", "land", "rest"},
    {28, "visiting_cat", "来访的猫", "Visiting Cat", "land", "rest"},
    {29, "wind_book", "风翻的书", "Wind-turned Book", "land", "still"},
    {30, "cracked_pot_plant", "裂盆绿植", "Cracked-pot Plant", "land", "sway"},
    {31, "moss_carpet", "苔藓", "Moss Carpet", "land", "still"},
    {32, "weather_vane", "风向标", "Weather Vane", "land", "wind"},
    {33, "wind_chime", "风铃", "Wind Chime", "land", "wind"},
    {34, "spyglass_post", "望远镜", "Spyglass Post", "land", "still"},
    {35, "music_box", "八音盒", "Music Box", "land", "still"},
    {36, "drying_line", "晾衣绳", "Drying Line", "land", "wind"},
    {37, "bench", "长椅", "Bench", "land", "still"},
    {38, "greenhouse", "小温室", "Little Greenhouse", "land", "still"},
    {39, "tide_wheel", "潮汐水车", "Tide Wheel", "land", "turn"},
    {40, "carved_stone", "刻石", "Carved Stone", "land", "still"},
    {41, "gliding_seabird", "滑翔海鸟", "Gliding Seabird", "sky", "glide"},
    {42, "kite", "风筝", "Kite", "sky", "flutter"},
    {43, "butterfly", "蝴蝶", "Butterfly", "sky", "flutter"},
    {44, "mail_airship", "邮递飞艇", "Mail Airship", "sky", "cruise"},
    {45, "comet", "彗星", "Comet", "space", "orbit"},
    {46, "tea_station", "泡茶的空间站", "Tea Station", "space", "spin"},
    {47, "prism_rock", "棱镜石", "Prism Rock", "space", "orbit"},
    {48, "meteor", "流星", "Meteor", "space", "pass"},
    {49, "star_whale", "星鲸", "Star Whale", "space", "orbit"},
    {50, "distant_planet", "远方的星球", "Distant Planet", "space", "orbit"},
}};

} // namespace dazir_content
