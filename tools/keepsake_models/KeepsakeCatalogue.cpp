/*
 * Turns a fixed table of small models into the files of a keepsake library. Each table row joins
 * an id, a Chinese and an English label, keywords in both languages and a function that draws the
 * model from boxes, lathes and extrusions. `libraryFiles` runs each drawing on a fresh builder,
 * encodes the result as a GLB and adds a matching library item, then encodes the whole item list
 * as JSON. The id ties these together, as it gives the GLB its name and the item its identity.
 * Models have y pointing up, stand near y 0 and are less than one unit tall.
 */
#include "KeepsakeCatalogue.hpp"

#include "GlbWriter.hpp"
#include "MeshBuilder.hpp"

#include "tessavin/keepsake/KeepsakeLibrary.hpp"

#include <cmath>
#include <functional>
#include "kit/foundation/Json.hpp"
#include <vector>

namespace keepsake_models {

namespace {

using tessavin::KeepsakeLibrary;
using Profile = std::vector<std::pair<float, float>>;

// Red, green, blue and alpha. The builder collects shapes of equal colour in one part, and each
// part becomes a primitive with its own material, so reusing a constant within a model keeps its
// file smaller than a slightly different shade would.
constexpr Colour paper{0.95f, 0.93f, 0.86f, 1};
constexpr Colour ink{0.16f, 0.20f, 0.30f, 1};
constexpr Colour sea{0.22f, 0.52f, 0.66f, 1};
constexpr Colour coral{0.90f, 0.45f, 0.38f, 1};
constexpr Colour leaf{0.35f, 0.62f, 0.32f, 1};
constexpr Colour wood{0.60f, 0.42f, 0.26f, 1};
constexpr Colour sand{0.86f, 0.76f, 0.56f, 1};
constexpr Colour slate{0.36f, 0.38f, 0.42f, 1};
constexpr Colour gold{0.93f, 0.76f, 0.30f, 1};
constexpr Colour cream{0.98f, 0.90f, 0.80f, 1};
constexpr Colour berry{0.76f, 0.28f, 0.42f, 1};
constexpr Colour sky{0.62f, 0.80f, 0.92f, 1};

// Rows of `catalogue` fill these fields by position, so their order matters: swapping the two
// labels or the two keyword lists would still compile. `build` only draws when `libraryFiles`
// calls it.
struct Entry {
    std::string id;
    std::string zh;
    std::string en;
    std::vector<std::string> zhKeywords;
    std::vector<std::string> enKeywords;
    std::function<void(MeshBuilder&)> build;
};

// Alternates outer and inner corners counter-clockwise from the top tip, as the extrusion needs.
// Adding `outer` to y lifts the centre: with 5 points, 0.4 and 0.17, the top tip is at y 0.8, the
// two lowest tips at about 0.08 and the notch between them at 0.23.
std::vector<std::pair<float, float>> star(int points, float outer, float inner)
{
    std::vector<std::pair<float, float>> outline;
    for (int i = 0; i < points * 2; ++i) {
        const float angle = pi / 2 + pi * static_cast<float>(i) / static_cast<float>(points);
        const float radius = i % 2 == 0 ? outer : inner;
        outline.emplace_back(radius * std::cos(angle), radius * std::sin(angle) + outer);
    }
    return outline;
}

// Samples a well-known heart curve at 32 even steps, scaled down by 32. Its lowest point, at half
// a turn, is y -17, which becomes -17 / 32 + 0.55, about 0.02, so the tip rests just above the
// ground.
std::vector<std::pair<float, float>> heart()
{
    std::vector<std::pair<float, float>> outline;
    for (int i = 0; i < 32; ++i) {
        const float t = 2 * pi * static_cast<float>(i) / 32.0f;
        const float s = std::sin(t);
        const float x = 16 * s * s * s;
        const float y = 13 * std::cos(t) - 5 * std::cos(2 * t) - 2 * std::cos(3 * t) - std::cos(4 * t);
        outline.emplace_back(x / 32.0f, y / 32.0f + 0.55f);
    }
    // The curve runs clockwise; the extrusion wants its outline counter-clockwise.
    return {outline.rbegin(), outline.rend()};
}

// Counter-clockwise points around (cx, cy). The first point is not repeated at the end, since the
// extrusion joins the last one back to it.
std::vector<std::pair<float, float>> circle(float radius, int segments, float cx, float cy)
{
    std::vector<std::pair<float, float>> outline;
    for (int i = 0; i < segments; ++i) {
        const float angle = 2 * pi * static_cast<float>(i) / static_cast<float>(segments);
        outline.emplace_back(cx + radius * std::cos(angle), cy + radius * std::sin(angle));
    }
    return outline;
}

// A half circle from the bottom pole to the top, for `lathe` to spin into a ball. Running upwards
// makes the faces point outwards. The pole radii may come out as tiny non-zero values; the
// builder's rounding brings them to 0, and the collapsed triangles there are dropped.
Profile sphere(float radius, float centre, int rows)
{
    Profile profile;
    for (int i = 0; i <= rows; ++i) {
        const float angle = -pi / 2 + pi * static_cast<float>(i) / static_cast<float>(rows);
        profile.emplace_back(radius * std::cos(angle), centre + radius * std::sin(angle));
    }
    return profile;
}

std::vector<Entry> catalogue()
{
    return {
        {"book",
         "书",
         "Book",
         {"书", "读", "阅读", "看书", "小说", "学习", "复习"},
         {"book", "read", "reading", "novel", "study", "chapter", "review"},
         [](MeshBuilder& m) {
             // Cover, pages and cover stack at heights 0, 0.1 and 0.2. The pages are shifted by
             // 0.02, so they are flush with the covers at x 0.35 and set back by 0.04 on the other
             // side.
             m.box({0, 0.05f, 0}, {0.7f, 0.1f, 0.5f}, sea)
                 .box({0.02f, 0.15f, 0}, {0.66f, 0.1f, 0.46f}, paper);
             m.box({0, 0.25f, 0}, {0.7f, 0.1f, 0.5f}, sea);
         }},
        {"cup",
         "杯子",
         "Cup",
         {"杯", "咖啡", "茶", "喝"},
         {"cup", "coffee", "tea", "mug", "drink", "latte"},
         [](MeshBuilder& m) {
             // The profile goes out along the base, up the outside, over the rim, then down the
             // inside to a floor at 0.06. This order turns the outer faces outwards and the inner
             // ones towards the axis, giving a hollow cup with a wall of real thickness.
             m.lathe({0, 0, 0},
                     {{0, 0}, {0.22f, 0}, {0.25f, 0.45f}, {0.2f, 0.45f}, {0.18f, 0.06f}, {0, 0.06f}}, 24,
                     cream);
             m.box({0.3f, 0.25f, 0}, {0.08f, 0.24f, 0.06f}, cream);
         }},
        {"letter",
         "信",
         "Letter",
         {"信", "邮件", "写信", "回复", "消息"},
         {"letter", "email", "mail", "write", "message", "reply", "inbox"},
         [](MeshBuilder& m) {
             m.box({0, 0.3f, 0}, {0.8f, 0.5f, 0.04f}, paper);
             // An extrusion grows forward from its base z, while a box is centred on its position.
             // The envelope's front is at z 0.02, the flap fills 0.02 to 0.04 and the seal 0.04 to
             // 0.05, so each layer lies on the one before.
             m.extrusion({0, 0, 0.02f}, {{-0.4f, 0.55f}, {0, 0.3f}, {0.4f, 0.55f}}, 0.02f, sand);
             m.box({0, 0.3f, 0.045f}, {0.1f, 0.1f, 0.01f}, coral);
         }},
        {"plant",
         "植物",
         "Plant",
         {"植物", "花", "浇水", "花园"},
         {"plant", "garden", "water", "flower", "grow"},
         [](MeshBuilder& m) {
             m.lathe({0, 0, 0}, {{0, 0}, {0.18f, 0}, {0.24f, 0.3f}, {0, 0.3f}}, 20, coral);
             m.box({0, 0.45f, 0}, {0.04f, 0.3f, 0.04f}, leaf);
             // Opposite roll angles lift the outer end of each leaf, while the inner ends stay
             // within the stem's width.
             m.turnedBox({0.12f, 0.55f, 0}, {0.24f, 0.03f, 0.12f}, 0, 0.5f, leaf);
             m.turnedBox({-0.12f, 0.5f, 0}, {0.24f, 0.03f, 0.12f}, 0, -0.5f, leaf);
         }},
        {"walk",
         "散步",
         "Walk",
         {"散步", "走路", "跑步", "鞋", "徒步", "出门"},
         {"walk", "run", "jog", "shoe", "hike", "steps", "stroll"},
         [](MeshBuilder& m) {
             m.box({0, 0.04f, 0}, {0.8f, 0.08f, 0.3f}, cream);
             m.box({-0.12f, 0.2f, 0}, {0.5f, 0.24f, 0.28f}, coral);
             // The round toe has radius 0.14, half the upper's depth of 0.28, so its sides meet
             // the upper's sides without a step.
             m.lathe({0.2f, 0.08f, 0}, {{0, 0}, {0.14f, 0}, {0.14f, 0.12f}, {0, 0.12f}}, 16, coral);
             m.box({-0.3f, 0.36f, 0}, {0.14f, 0.1f, 0.26f}, coral);
         }},
        {"laptop",
         "电脑",
         "Laptop",
         {"代码", "电脑", "编程", "程序", "报告", "文档"},
         {"code", "laptop", "computer", "program", "debug", "bug", "report", "document"},
         [](MeshBuilder& m) {
             m.box({0, 0.02f, 0.1f}, {0.8f, 0.04f, 0.5f}, slate);
             m.turnedBox({0, 0.26f, -0.17f}, {0.8f, 0.5f, 0.03f}, 0, 0, slate);
             // The screen's back, at z -0.155, lies on the lid's front face: the lid is centred at
             // -0.17 and 0.03 thick.
             m.box({0, 0.27f, -0.15f}, {0.7f, 0.4f, 0.01f}, sky);
         }},
        {"pencil",
         "铅笔",
         "Pencil",
         {"笔", "草图", "笔记", "记录"},
         {"pencil", "sketch", "note", "draft", "outline"},
         [](MeshBuilder& m) {
             // Six segments give a hexagonal barrel. The profile starts on the axis and widens to
             // 0.06 by height 0.12, which makes the point at the bottom.
             m.lathe({0, 0, 0}, {{0, 0}, {0.06f, 0.12f}, {0.06f, 0.8f}, {0, 0.8f}}, 6, gold);
             m.lathe({0, 0.8f, 0}, {{0.06f, 0}, {0.06f, 0.08f}, {0, 0.08f}}, 6, berry);
         }},
        {"lamp",
         "灯",
         "Lamp",
         {"灯", "想法", "思考", "计划", "点子"},
         {"lamp", "light", "idea", "think", "plan"},
         [](MeshBuilder& m) {
             m.lathe({0, 0, 0}, {{0, 0}, {0.2f, 0}, {0.2f, 0.04f}, {0.03f, 0.06f}, {0.03f, 0.5f}, {0, 0.5f}},
                     16, slate);
             // The shade's profile starts at radius 0.3 rather than on the axis, so its lower end
             // stays open. It begins at height 0.45, just below the top of the stand at 0.5, so
             // the two overlap.
             m.lathe({0, 0.45f, 0}, {{0.3f, 0}, {0.12f, 0.3f}, {0, 0.3f}}, 20, gold);
         }},
        {"clock",
         "时钟",
         "Clock",
         {"时间", "日程", "日历", "截止", "安排"},
         {"clock", "time", "schedule", "calendar", "deadline", "agenda"},
         [](MeshBuilder& m) {
             m.extrusion({0, 0, 0}, circle(0.35f, 32, 0, 0.4f), 0.1f, sea);
             m.extrusion({0, 0, 0.1f}, circle(0.3f, 32, 0, 0.4f), 0.01f, paper);
             // Both hands span z 0.11 to 0.12, right in front of the face, which ends at 0.11.
             // Moving the face or changing its depth means moving them too.
             m.box({0, 0.5f, 0.115f}, {0.03f, 0.2f, 0.01f}, ink);
             m.turnedBox({0.07f, 0.4f, 0.115f}, {0.15f, 0.03f, 0.01f}, 0, 0, ink);
         }},
        {"house",
         "房子",
         "House",
         {"家", "房间", "打扫", "整理", "家务"},
         {"home", "house", "clean", "tidy", "chores", "room"},
         [](MeshBuilder& m) {
             m.box({0, 0.2f, 0}, {0.6f, 0.4f, 0.5f}, cream);
             // The roof runs from z -0.28 to 0.28 and x -0.38 to 0.38, so it overhangs the walls
             // by 0.03 at front and back and 0.08 at each side.
             m.extrusion({0, 0, -0.28f}, {{-0.38f, 0.4f}, {0.38f, 0.4f}, {0, 0.7f}}, 0.56f, coral);
             m.box({0, 0.12f, 0.255f}, {0.14f, 0.24f, 0.01f}, wood);
         }},
        {"key",
         "钥匙",
         "Key",
         {"钥匙", "解决", "修复", "突破"},
         {"key", "unlock", "solve", "fix", "breakthrough"},
         [](MeshBuilder& m) {
             m.extrusion({0, 0, 0}, circle(0.16f, 24, 0, 0.6f), 0.05f, gold);
             // The z of 0.025 is half the thickness: it makes the centred boxes fill 0 to 0.05,
             // the same slab as the extruded head. The shaft reaches y 0.53, inside the head,
             // whose lower edge is at 0.44.
             m.box({0, 0.28f, 0.025f}, {0.06f, 0.5f, 0.05f}, gold);
             m.box({0.06f, 0.08f, 0.025f}, {0.1f, 0.05f, 0.05f}, gold);
             m.box({0.05f, 0.18f, 0.025f}, {0.08f, 0.05f, 0.05f}, gold);
         }},
        {"bowl",
         "碗",
         "Bowl",
         {"做饭", "饭", "午饭", "晚饭", "早饭", "汤", "菜"},
         {"cook", "cooking", "dinner", "lunch", "breakfast", "meal", "food", "soup"},
         [](MeshBuilder& m) {
             // The small step at radius 0.14 to 0.16 forms a foot. After the rim the profile falls
             // back to the axis at 0.08, above the outer base, so the bowl is hollow but keeps a
             // solid bottom.
             m.lathe({0, 0, 0}, {{0, 0}, {0.14f, 0}, {0.16f, 0.05f}, {0.36f, 0.3f}, {0.3f, 0.3f}, {0, 0.08f}},
                     28, sky);
         }},
        {"box",
         "箱子",
         "Box",
         {"箱", "打包", "搬家", "快递", "包裹"},
         {"box", "pack", "move", "ship", "package", "parcel"},
         [](MeshBuilder& m) {
             m.box({0, 0.25f, 0}, {0.6f, 0.5f, 0.5f}, sand);
             // The tape lies on the lid at y 0.5 and is 0.02 longer than the box is deep, so it
             // shows 0.01 past the front and back.
             m.box({0, 0.505f, 0}, {0.1f, 0.01f, 0.52f}, wood);
         }},
        {"ice-cream",
         "冰淇淋",
         "Ice cream",
         {"冰淇淋", "甜点", "雪糕"},
         {"ice cream", "dessert", "sweet", "gelato"},
         [](MeshBuilder& m) {
             m.lathe({0, 0, 0}, {{0, 0}, {0.16f, 0.5f}, {0, 0.5f}}, 16, sand);
             // The scoop reaches down to y 0.43, below the cone's rim at 0.5, so no gap shows
             // between them.
             m.lathe({0, 0, 0}, sphere(0.19f, 0.62f, 10), 16, berry);
         }},
        {"music",
         "音符",
         "Music note",
         {"音乐", "歌", "钢琴", "吉他", "练琴", "唱"},
         {"music", "song", "piano", "guitar", "practice", "sing"},
         [](MeshBuilder& m) {
             m.lathe({0, 0, 0}, sphere(0.14f, 0.14f, 8), 16, ink);
             m.box({0.12f, 0.5f, 0}, {0.04f, 0.7f, 0.04f}, ink);
             m.turnedBox({0.22f, 0.78f, 0}, {0.22f, 0.05f, 0.04f}, 0, -0.6f, ink);
         }},
        {"camera",
         "相机",
         "Camera",
         {"照片", "相机", "拍照", "视频", "剪辑"},
         {"photo", "camera", "picture", "film", "video", "edit"},
         [](MeshBuilder& m) {
             m.box({0, 0.22f, 0}, {0.7f, 0.44f, 0.3f}, slate);
             m.box({-0.18f, 0.48f, 0}, {0.16f, 0.08f, 0.2f}, slate);
             // The lens starts at z 0.15, exactly the front of the 0.3 deep body.
             m.extrusion({0, 0, 0.15f}, circle(0.14f, 24, 0, 0.22f), 0.12f, ink);
         }},
        {"brush",
         "画笔",
         "Brush",
         {"画画", "油画", "艺术", "设计", "颜色"},
         {"paint", "painting", "art", "design", "colour", "color"},
         [](MeshBuilder& m) {
             m.lathe({0, 0, 0}, {{0, 0}, {0.04f, 0.05f}, {0.05f, 0.55f}, {0, 0.55f}}, 12, wood);
             // Each piece starts at the height where the one below ends: 0.55 for the metal band,
             // 0.65 for the bristles. Changing one length means moving the pieces above it.
             m.lathe({0, 0.55f, 0}, {{0.055f, 0}, {0.055f, 0.1f}, {0, 0.1f}}, 12, slate);
             m.lathe({0, 0.65f, 0}, {{0.06f, 0}, {0.04f, 0.15f}, {0, 0.22f}}, 12, coral);
         }},
        {"dumbbell",
         "哑铃",
         "Dumbbell",
         {"健身", "锻炼", "运动", "瑜伽", "训练"},
         {"gym", "exercise", "workout", "train", "training", "lift", "yoga"},
         [](MeshBuilder& m) {
             m.box({0, 0.12f, 0}, {0.6f, 0.05f, 0.05f}, slate);
             m.box({-0.28f, 0.12f, 0}, {0.1f, 0.24f, 0.24f}, ink);
             m.box({0.28f, 0.12f, 0}, {0.1f, 0.24f, 0.24f}, ink);
         }},
        {"paper-plane",
         "纸飞机",
         "Paper plane",
         {"旅行", "出差", "机票", "飞机", "发送"},
         {"travel", "trip", "flight", "ticket", "plane", "send"},
         [](MeshBuilder& m) {
             // The corner at (-0.25, 0.1) notches the tail. The extrusion fans its faces from the
             // average corner, here (-0.15, 0.125), which still lies in front of the notch and
             // sees every edge; a deeper notch could make the triangles overlap.
             m.extrusion({0, 0.1f, 0}, {{-0.4f, 0}, {0.45f, 0.1f}, {-0.4f, 0.3f}, {-0.25f, 0.1f}}, 0.02f,
                         paper);
             m.turnedBox({-0.05f, 0.12f, 0.05f}, {0.6f, 0.02f, 0.12f}, 0, 0.1f, paper);
         }},
        {"pillow",
         "枕头",
         "Pillow",
         {"睡", "休息", "午睡", "放松", "冥想"},
         {"sleep", "rest", "nap", "bed", "relax", "meditate"},
         [](MeshBuilder& m) {
             m.box({0, 0.1f, 0}, {0.7f, 0.2f, 0.45f}, sky);
             // The second box is smaller across but 0.04 taller, so it stands 0.02 proud above and
             // below and suggests a stuffed middle.
             m.box({0, 0.1f, 0}, {0.6f, 0.24f, 0.35f}, sky);
         }},
        {"heart",
         "心",
         "Heart",
         {"爱", "家人", "朋友", "妈妈", "爸爸", "礼物", "谢谢", "孩子"},
         {"love", "family", "friend", "mom", "dad", "gift", "thanks", "kid"},
         [](MeshBuilder& m) {
             m.extrusion({0, 0, 0}, heart(), 0.12f, berry);
         }},
        {"star",
         "星星",
         "Star",
         {"目标", "梦想", "完成", "发布", "成功"},
         {"goal", "dream", "win", "finish", "launch", "done"},
         [](MeshBuilder& m) {
             m.extrusion({0, 0, 0}, star(5, 0.4f, 0.17f), 0.1f, gold);
         }},
        {"phone",
         "手机",
         "Phone",
         {"电话", "手机", "会议", "聊天", "开会"},
         {"call", "phone", "meeting", "talk", "chat"},
         [](MeshBuilder& m) {
             m.box({0, 0.35f, 0}, {0.36f, 0.7f, 0.05f}, ink);
             // The screen stands 0.006 in front of the body's face at z 0.025; level with it, the
             // two surfaces would flicker.
             m.box({0, 0.37f, 0.026f}, {0.3f, 0.56f, 0.01f}, sky);
         }},
        {"tree",
         "树",
         "Tree",
         {"树", "森林", "自然", "公园", "户外"},
         {"tree", "forest", "nature", "park", "outside"},
         [](MeshBuilder& m) {
             m.lathe({0, 0, 0}, {{0, 0}, {0.06f, 0}, {0.05f, 0.3f}, {0, 0.3f}}, 10, wood);
             // The step from radius 0.15 to 0.22 at one height makes the underside of a second
             // tier. The crown starts at 0.25, below the trunk's top at 0.3, so the trunk ends
             // inside it.
             m.lathe({0, 0.25f, 0}, {{0, 0}, {0.3f, 0}, {0.15f, 0.3f}, {0.22f, 0.3f}, {0, 0.65f}}, 14, leaf);
         }},
        {"coin",
         "硬币",
         "Coins",
         {"钱", "预算", "税", "账单", "发票", "付款", "工资"},
         {"money", "budget", "tax", "bill", "invoice", "pay", "salary"},
         [](MeshBuilder& m) {
             // Coins are 0.06 thick but 0.07 apart, which leaves a 0.01 gap that shows them as
             // separate; the fourth ends at 0.27. Odd ones shift by 0.02 in x for an uneven stack.
             for (int i = 0; i < 4; ++i) {
                 const float y = 0.07f * static_cast<float>(i);
                 m.lathe({0.02f * static_cast<float>(i % 2), y, 0},
                         {{0, 0}, {0.25f, 0}, {0.25f, 0.06f}, {0, 0.06f}}, 24, gold);
             }
         }},
    };
}

} // namespace

std::map<std::string, std::string> libraryFiles()
{
    std::map<std::string, std::string> files;
    std::vector<KeepsakeLibrary::Item> items;
    // The table is a temporary that lives until the loop ends, so `entry` stays valid throughout.
    // Ids must be unique: a repeated one would replace the earlier GLB in the map while `items`
    // kept both.
    for (const Entry& entry : catalogue()) {
        // A fresh builder for each entry keeps one model's parts out of the next.
        MeshBuilder builder;
        entry.build(builder);
        const std::string file = entry.id + ".glb";
        files[file] = writeGlb(entry.id, builder.parts());
        KeepsakeLibrary::Item item(entry.id, KeepsakeLibrary::Keywords{entry.zhKeywords, entry.enKeywords},
                                   file);
        item.label = KeepsakeLibrary::Localized{entry.zh, entry.en};
        items.push_back(std::move(item));
    }
    // Moves the list into the library, so it has to follow the loop. Items appear in table order,
    // and the file ends with a newline.
    files["library.json"] =
        kit::encodeJson(kit::toJson(KeepsakeLibrary(std::move(items))), kit::JsonStyle::pretty) + "\n";
    return files;
}

} // namespace keepsake_models
