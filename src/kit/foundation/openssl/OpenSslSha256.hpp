#pragma once

#include <array>
#include <cstdint>
#include <span>

struct evp_md_ctx_st;

namespace kit {

/// One running SHA-256 computation in OpenSSL's digest interface. Throws `std::runtime_error` when the
/// library cannot give one or a step fails.
class OpenSslSha256 {
  public:
    OpenSslSha256();
    ~OpenSslSha256();
    OpenSslSha256(const OpenSslSha256&) = delete;
    OpenSslSha256& operator=(const OpenSslSha256&) = delete;

    void update(std::span<const std::uint8_t> bytes);
    /// The digest of everything fed so far; the computation then starts over, empty.
    std::array<std::uint8_t, 32> finish();

  private:
    evp_md_ctx_st* context_ = nullptr;
};

} // namespace kit
