#pragma once

#include <stdexcept>
#include <string>

namespace tessavin {

// A refusal of the journal writer, reader or replay: the message is the Chinese text shown to the user.
class MuseJournalError : public std::runtime_error {
  public:
    explicit MuseJournalError(const std::string& message) : std::runtime_error(message) {}
    std::string description() const { return what(); }
};

} // namespace tessavin
