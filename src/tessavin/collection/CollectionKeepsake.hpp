#pragma once

#include "kit/foundation/Date.hpp"
#include "kit/foundation/Uuid.hpp"

#include <optional>
#include <string>
#include <string_view>

namespace tessavin {

/// The collection's own copy of one keepsake, read from the keepsake store's index.
struct CollectionKeepsake {
    /// Where the model comes from; any other text is kept as it was written.
    struct Source {
        enum class Case { tripoLive, tripoLibrary, other };
        Case kind = Case::other;
        std::string other; ///< the text, for `other` only

        static Source from(std::string_view text);
        friend bool operator==(const Source&, const Source&) = default;
    };
    /// How far the model is; any other text is kept as it was written.
    struct State {
        enum class Case { pending, ready, failed, other };
        Case kind = Case::other;
        std::string other;

        static State from(std::string_view text);
        friend bool operator==(const State&, const State&) = default;
    };

    kit::UUID id;
    std::string dayKey;
    kit::Date createdAt;
    std::string sentence;
    Source source;
    State state;
    std::optional<std::string> libraryID;
    std::optional<std::string> modelFile;
    std::optional<kit::Date> relaySubmittedAt;

    /// Ready, or pending with the sentence already handed to the relay.
    bool isShown() const;
    bool isReady() const { return state.kind == State::Case::ready; }
    /// "keepsake." followed by the lower-case UUID text.
    std::string entryID() const;

    friend bool operator==(const CollectionKeepsake&, const CollectionKeepsake&) = default;
};

} // namespace tessavin
