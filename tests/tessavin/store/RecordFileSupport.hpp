#pragma once

#include "kit/foundation/Json.hpp"
#include "kit/foundation/Sha256.hpp"
#include "tessavin/store/SessionStore.hpp"
#include "tessavin/store/SessionStoreError.hpp"
#include "tessavin/store/StoreTestSupport.hpp"

#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <string>

/// Record files written and read by hand, for the load and save tests.
namespace record_files {

inline void put(const std::filesystem::path& path, const std::string& bytes)
{
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

inline std::string contents(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

/// Record bytes in the store's layout, edited as JSON, stamped by a build "9.9 (77)".
inline std::string recordBytes(const tessavin::SessionSnapshot& document,
                               const std::function<void(kit::Json&)>& edit = {})
{
    kit::Json json = kit::toJson(document);
    json["writtenBy"] = kit::toJson(tessavin::WrittenBy{"9.9", "77", "head", "inputs", false});
    if (edit) {
        edit(json);
    }
    return kit::encodeJson(json);
}

/// A document of 2024-05-10 with the intention as its mark.
inline tessavin::SessionSnapshot document(const std::string& intention, kit::Date lastUpdated = {})
{
    const kit::Calendar calendar = store_test::berlin();
    tessavin::SessionSnapshot made(records_test::local(calendar, 2024, 5, 10, 9), calendar);
    made.intention = intention;
    if (lastUpdated.seconds != 0) {
        made.lastUpdated = lastUpdated;
    }
    return made;
}

inline tessavin::SessionSnapshot documentWithWorld(const std::string& intention, std::uint64_t seed = 4242)
{
    tessavin::SessionSnapshot made = document(intention);
    made.ecosystem = tessavin::SessionStore::freshWorld(seed);
    return made;
}

/// The file names beside the primary that contain the text.
inline std::vector<std::string> copies(const store_test::StoreFixture& fixture, const std::string& text)
{
    std::vector<std::string> found;
    for (const std::string& name : fixture.names(fixture.folder.path())) {
        if (name.find(text) != std::string::npos) {
            found.push_back(name);
        }
    }
    return found;
}

inline std::string preservedName(const std::string& suffix, const std::string& bytes)
{
    return "session." + suffix + "-" + kit::Sha256::hexDigest(bytes).substr(0, 16) + ".json";
}

/// The store error an action throws (a test failure when it throws none).
template <class F> tessavin::SessionStoreError storeError(F&& action)
{
    try {
        action();
    } catch (const tessavin::SessionStoreError& error) {
        return error;
    }
    ADD_FAILURE() << "no store error";
    return tessavin::SessionStoreError::readOnly("none");
}

/// The intention of the record file at a path.
inline std::string intentionIn(const std::filesystem::path& path)
{
    return kit::parseJson(contents(path)).value("intention", std::string("<none>"));
}

} // namespace record_files
