#pragma once

#include "velmora/world/catalog/DazirLandmarkManifest.hpp"

#include <cstdint>
#include <exception>
#include <span>
#include <string>

namespace velmora {

// The strict checks of the sea stacks' manifest and pack: all or nothing, the first broken rule names itself.
namespace DazirLandmarkAsset {

inline constexpr std::size_t manifestLimit = 65'536; // bytes; a manifest this long or longer is refused
inline constexpr std::size_t packLimit = 4'194'304;  // bytes
inline constexpr std::size_t headerBytes = 24;

class Failure : public std::exception {
  public:
    enum class Kind { manifest, mesh };
    static Failure manifest(std::string text) { return Failure(Kind::manifest, std::move(text)); }
    static Failure mesh(std::string text) { return Failure(Kind::mesh, std::move(text)); }

    Kind kind() const { return kind_; }
    const std::string& text() const { return text_; }
    const char* what() const noexcept override { return what_.c_str(); }
    friend bool operator==(const Failure& a, const Failure& b)
    {
        return a.kind_ == b.kind_ && a.text_ == b.text_;
    }

  private:
    Failure(Kind kind, std::string text);
    Kind kind_;
    std::string text_;
    std::string what_;
};

// Throws Failure; returns the manifest when both files keep every rule.
DazirLandmarkManifest validate(std::span<const std::uint8_t> manifest, std::span<const std::uint8_t> mesh);

} // namespace DazirLandmarkAsset
} // namespace velmora
