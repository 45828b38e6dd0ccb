/*
 * Collects the provenance of a build from optional JSON sources and stores it with the files that
 * are written. `current` loads the resource and passes it to `from`, which picks out the fields
 * through `textOf`. Missing or unusable input is replaced field by field, so one bad value does
 * not spoil the others.
 */
#include "tessavin/records/WrittenBy.hpp"

#include "kit/foundation/JsonReader.hpp"
#include "kit/foundation/JsonWriter.hpp"
#include "kit/foundation/Resources.hpp"

namespace tessavin {
namespace {

/// A non-empty text is taken as it stands (not trimmed); anything else is "dev".
std::string textOf(const kit::Json* object, const char* key)
{
    if (object == nullptr || !object->is_object())
        return WrittenBy::unknown;
    const auto found = object->find(key);
    // The type test has to precede `get_ref`, which throws when the value is not a string. A
    // number under the key therefore counts as no text.
    if (found == object->end() || !found->is_string())
        return WrittenBy::unknown;
    const auto& text = found->get_ref<const std::string&>();
    return text.empty() ? std::string(WrittenBy::unknown) : text;
}

} // namespace

WrittenBy WrittenBy::from(const std::optional<kit::Json>& infoDictionary,
                          const std::optional<std::string>& buildInfo)
{
    // Starting with an empty object lets the lookups below run the same way when there is no build
    // information: each finds no key.
    kit::Json information = kit::Json::object();
    if (buildInfo) {
        try {
            kit::Json parsed = kit::parseJson(*buildInfo);
            // Valid JSON that is not an object, such as a list, is dropped just like text that
            // does not parse.
            if (parsed.is_object())
                information = std::move(parsed);
        } catch (const kit::JsonDecodingError&) {
            // Not JSON: no build information.
        }
    }
    // A null pointer stands for an absent dictionary, which `textOf` accepts.
    const kit::Json* dictionary = infoDictionary ? &*infoDictionary : nullptr;

    WrittenBy result;
    result.appVersion = textOf(dictionary, "CFBundleShortVersionString");
    result.build = textOf(dictionary, "CFBundleVersion");
    result.gitHead = textOf(&information, "gitHead");
    result.buildInputsSHA256 = textOf(&information, "buildInputsSHA256");
    const auto dirty = information.find("dirty");
    // Only a real boolean is taken. For {"gitHead": "abc", "dirty": "yes"} the result has
    // `gitHead` "abc", `buildInputsSHA256` "dev" and `dirty` absent, which is different from
    // false.
    if (dirty != information.end() && dirty->is_boolean())
        result.dirty = dirty->get<bool>();
    return result;
}

const WrittenBy& WrittenBy::current()
{
    // The build writes one resource, "build-info.json", that carries both the version keys an
    // application's information dictionary would hold and the build information proper. Without
    // it every text is "dev".
    static const WrittenBy value = [] {
        // Runs once, on the first call; later calls return the same object, so a resource that
        // changes while the program runs is not noticed.
        const std::optional<std::string> bytes = kit::Resources::main().readText("build-info.json");
        std::optional<kit::Json> dictionary;
        if (bytes) {
            try {
                kit::Json parsed = kit::parseJson(*bytes);
                if (parsed.is_object())
                    dictionary = std::move(parsed);
            } catch (const kit::JsonDecodingError&) {
            }
        }
        // The same text goes in twice: parsed, as the dictionary with the version keys, and raw,
        // for `from` to parse again as build information.
        return from(dictionary, bytes);
    }();
    return value;
}

} // namespace tessavin

using tessavin::WrittenBy;

kit::Json kit::JsonCoding<WrittenBy>::encode(const WrittenBy& value)
{
    JsonWriter writer;
    writer.set("appVersion", value.appVersion)
        .set("build", value.build)
        .set("gitHead", value.gitHead)
        .set("buildInputsSHA256", value.buildInputsSHA256)
        .setOptional("dirty", value.dirty);
    return std::move(writer).json();
}

WrittenBy kit::JsonCoding<WrittenBy>::decode(const Json& value, const std::string& path)
{
    const JsonReader reader(value, path);
    WrittenBy result;
    // Texts are taken as stored: an empty one stays empty here, whereas `from` would turn it into
    // "dev".
    result.appVersion = reader.required<std::string>("appVersion");
    result.build = reader.required<std::string>("build");
    result.gitHead = reader.required<std::string>("gitHead");
    result.buildInputsSHA256 = reader.required<std::string>("buildInputsSHA256");
    result.dirty = reader.optional<bool>("dirty");
    return result;
}
