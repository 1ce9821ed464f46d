#include "core/text/sha256.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <limits>
#include <new>

namespace core {

// OpenSSL's libcrypto does the work. Its calls fail only when no memory is left for their context, which the
// program reports as it reports any other exhausted memory.
Sha256Digest Sha256(std::string_view message) {
    Sha256Digest digest{};
    unsigned int length = 0;
    if (EVP_Digest(message.data(), message.size(), digest.data(), &length, EVP_sha256(), nullptr) != 1 ||
        length != digest.size()) {
        throw std::bad_alloc();
    }
    return digest;
}

Sha256Digest HmacSha256(std::string_view key, std::string_view message) {
    Sha256Digest digest{};
    unsigned int length = 0;
    // A key longer than a block stands for its digest (RFC 2104), so one beyond an int's range is given so.
    Sha256Digest longKey{};
    if (key.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) {
        longKey = Sha256(key);
        key = std::string_view(reinterpret_cast<const char*>(longKey.data()), longKey.size());
    }
    // An empty key is given as a pointer to no bytes, never a null one.
    static const unsigned char kNoKey = 0;
    const void* keyBytes = key.empty() ? static_cast<const void*>(&kNoKey) : key.data();
    if (HMAC(EVP_sha256(), keyBytes, static_cast<int>(key.size()),
             reinterpret_cast<const unsigned char*>(message.data()), message.size(), digest.data(),
             &length) == nullptr ||
        length != digest.size()) {
        throw std::bad_alloc();
    }
    return digest;
}

std::string DigestHex(const Sha256Digest& digest) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string text;
    text.reserve(64);
    for (std::uint8_t b : digest) {
        text += kHex[b >> 4];
        text += kHex[b & 0x0f];
    }
    return text;
}

}  // namespace core
