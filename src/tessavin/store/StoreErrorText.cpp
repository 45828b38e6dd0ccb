/*
 * Turns a caught error into text by testing its dynamic type, with separate wording for the user
 * and for the log. The overload for a captured error rethrows it to recover the type, then passes
 * it to the plain overload.
 */
#include "tessavin/store/StoreErrorText.hpp"

#include "kit/foundation/FileError.hpp"
#include "kit/foundation/Json.hpp"
#include "tessavin/store/SessionStoreError.hpp"
#include "tessavin/world/WorldDirectorException.hpp"

#include <cerrno>
#include <cstring>

namespace tessavin::storeErrorText {

std::string describe(const std::exception& error)
{
    if (const auto* store = dynamic_cast<const SessionStoreError*>(&error)) {
        return store->description();
    }
    return error.what();
}

std::string label(const std::exception& error)
{
    // The pointer form of dynamic_cast gives null on a mismatch instead of throwing, so the tests
    // can simply follow one another.
    if (const auto* store = dynamic_cast<const SessionStoreError*>(&error)) {
        return store->logLabel();
    }
    if (const auto* file = dynamic_cast<const kit::FileError*>(&error)) {
        const char* name = ::strerrorname_np(file->code());
        // A known errno gives its symbol, as in "FileError(ENOENT)"; an unknown one gives its
        // number. The temporary string behind c_str() lives until the whole expression ends.
        return std::string("FileError(") + (name ? name : std::to_string(file->code()).c_str()) + ")";
    }
    if (dynamic_cast<const kit::JsonDecodingError*>(&error)) {
        return "JsonDecodingError";
    }
    if (dynamic_cast<const kit::JsonEncodingError*>(&error)) {
        return "JsonEncodingError";
    }
    if (dynamic_cast<const WorldDirectorException*>(&error)) {
        return "WorldDirectorError";
    }
    return "std::exception";
}

std::string describe(const std::exception_ptr& error)
{
    try {
        // Rethrowing a null exception_ptr is undefined, so null skips ahead to "unknown error".
        if (error) {
            std::rethrow_exception(error);
        }
    } catch (const std::exception& caught) {
        return describe(caught);
    } catch (...) {
    }
    return "unknown error";
}

} // namespace tessavin::storeErrorText
