/*
 * Feeds bytes to an OpenSSL digest held behind a pointer, so users of the header do not see the
 * backend. The static hash functions run a temporary hasher through update and finish, and
 * hexDigest passes their result to hex.
 */
#include "kit/foundation/Sha256.hpp"

#include "kit/foundation/openssl/OpenSslSha256.hpp"

namespace kit {

// The digest itself comes from OpenSSL, through its backend file.
struct Sha256::Impl {
    OpenSslSha256 digest;
};

Sha256::Sha256() : impl_(std::make_unique<Impl>())
{
}
// The move operations and the destructor are defaulted here because unique_ptr needs the complete
// Impl to delete it.
Sha256::Sha256(Sha256&&) noexcept = default;
Sha256& Sha256::operator=(Sha256&&) noexcept = default;
Sha256::~Sha256() = default;

void Sha256::update(std::span<const std::uint8_t> bytes)
{
    // A moved-from hasher has no Impl; it gets a fresh one and can be used again.
    if (!impl_) {
        impl_ = std::make_unique<Impl>();
    }
    impl_->digest.update(bytes);
}

void Sha256::update(std::string_view bytes)
{
    update(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

Sha256::Digest Sha256::finish()
{
    if (!impl_) {
        impl_ = std::make_unique<Impl>();
    }
    return impl_->digest.finish();
}

Sha256::Digest Sha256::hash(std::span<const std::uint8_t> bytes)
{
    Sha256 hasher;
    hasher.update(bytes);
    return hasher.finish();
}

Sha256::Digest Sha256::hash(std::string_view bytes)
{
    Sha256 hasher;
    hasher.update(bytes);
    return hasher.finish();
}

std::string Sha256::hex(const Digest& digest)
{
    static constexpr char digits[] = "0123456789abcdef";
    std::string text;
    text.reserve(digest.size() * 2);
    for (std::uint8_t byte : digest) {
        // High half first: 0xA5 gives 10 and 5, hence "a5".
        text.push_back(digits[byte >> 4]);
        text.push_back(digits[byte & 0x0F]);
    }
    return text;
}

std::string Sha256::hexDigest(std::span<const std::uint8_t> bytes)
{
    return hex(hash(bytes));
}
std::string Sha256::hexDigest(std::string_view bytes)
{
    return hex(hash(bytes));
}

} // namespace kit
