#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace kit {

/// SHA-256 of bytes, at once or fed in pieces.
class Sha256 {
public:
    using Digest = std::array<std::uint8_t, 32>;

    static Digest hash(std::span<const std::uint8_t> bytes);
    static Digest hash(std::string_view bytes);
    /// 64 lower-case hexadecimal digits of the digest.
    static std::string hexDigest(std::span<const std::uint8_t> bytes);
    static std::string hexDigest(std::string_view bytes);
    /// Lower-case hexadecimal text of any digest.
    static std::string hex(const Digest& digest);

    Sha256();
    Sha256(Sha256&&) noexcept;
    Sha256& operator=(Sha256&&) noexcept;
    ~Sha256();

    void update(std::span<const std::uint8_t> bytes);
    void update(std::string_view bytes);
    /// The digest of everything fed so far; the hasher then starts over, empty.
    Digest finish();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace kit
