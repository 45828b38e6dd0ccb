/*
 * Feeds bytes into one OpenSSL digest context that the object owns from construction to
 * destruction. Finishing reads the digest and restarts the context, so one object can hash several
 * messages in turn.
 */
#include "kit/foundation/openssl/OpenSslSha256.hpp"

#include <openssl/evp.h>
#include <stdexcept>

namespace kit {

OpenSslSha256::OpenSslSha256() : context_(EVP_MD_CTX_new())
{
    if (context_ == nullptr || EVP_DigestInit_ex(context_, EVP_sha256(), nullptr) != 1) {
        // The destructor does not run when a constructor throws, so the context is freed here;
        // OpenSSL accepts null.
        EVP_MD_CTX_free(context_);
        throw std::runtime_error("SHA-256 is unavailable");
    }
}

OpenSslSha256::~OpenSslSha256()
{
    EVP_MD_CTX_free(context_);
}

void OpenSslSha256::update(std::span<const std::uint8_t> bytes)
{
    if (!bytes.empty() && EVP_DigestUpdate(context_, bytes.data(), bytes.size()) != 1) {
        throw std::runtime_error("SHA-256 update failed");
    }
}

std::array<std::uint8_t, 32> OpenSslSha256::finish()
{
    std::array<std::uint8_t, 32> digest{};
    unsigned int length = 0;
    if (EVP_DigestFinal_ex(context_, digest.data(), &length) != 1 || length != digest.size()) {
        throw std::runtime_error("SHA-256 finish failed");
    }
    if (EVP_DigestInit_ex(context_, EVP_sha256(), nullptr) != 1) {
        throw std::runtime_error("SHA-256 is unavailable");
    }
    return digest;
}

} // namespace kit
