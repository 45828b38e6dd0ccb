#pragma once

#include <exception>
#include <string>

/// How a failure of the record files is told: to the user (a description) and to the log (a label).
namespace tessavin::storeErrorText {

/// The store's own errors give their Chinese description; file and decoding errors the system's text.
std::string describe(const std::exception& error);
/// The store's log label ("unreadableFile", "unsupportedVersion(5)"), else the name of the error's type.
std::string label(const std::exception& error);
/// `describe` of a captured error; "unknown error" for something that is not an exception.
std::string describe(const std::exception_ptr& error);

} // namespace tessavin::storeErrorText
