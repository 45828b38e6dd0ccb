#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <variant>

namespace velmora {

/// What one 3D preview of the collection shows: a catalog creature, or a keepsake's model file.
class CollectionPreviewSource {
  public:
    static CollectionPreviewSource catalog(std::int64_t assetNumber)
    {
        return CollectionPreviewSource(assetNumber);
    }
    static CollectionPreviewSource keepsake(std::filesystem::path modelFile)
    {
        return CollectionPreviewSource(std::move(modelFile));
    }

    bool isCatalog() const { return std::holds_alternative<std::int64_t>(payload_); }
    std::int64_t assetNumber() const { return std::get<std::int64_t>(payload_); }
    const std::filesystem::path& modelFile() const { return std::get<std::filesystem::path>(payload_); }

    /// The identity of a preview in memory: "catalog-7", or the file's path with "." and ".." resolved.
    std::string key() const;

    /// Equal when the case and the payload are equal (two paths that only resolve alike are not).
    friend bool operator==(const CollectionPreviewSource&, const CollectionPreviewSource&) = default;

  private:
    explicit CollectionPreviewSource(std::int64_t asset) : payload_(asset) {}
    explicit CollectionPreviewSource(std::filesystem::path file) : payload_(std::move(file)) {}

    std::variant<std::int64_t, std::filesystem::path> payload_;
};

} // namespace velmora
