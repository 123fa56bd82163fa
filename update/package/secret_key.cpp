#include "secret_key.h"

#include <algorithm>

namespace arvendel::tools {

void WipeSecret(void* data, std::size_t size) noexcept {
    volatile unsigned char* bytes = static_cast<volatile unsigned char*>(data);
    for (std::size_t i = 0; i < size; ++i) {
        bytes[i] = 0;
    }
}

}  // namespace arvendel::tools

namespace arvendel::sequence {

SecretKey::SecretKey(const std::array<unsigned char, kSize>& bytes) noexcept : bytes_(bytes) {}

SecretKey::SecretKey(SecretKey&& other) noexcept : bytes_(other.bytes_) {
    tools::WipeSecret(other.bytes_.data(), other.bytes_.size());
}

SecretKey& SecretKey::operator=(SecretKey&& other) noexcept {
    if (this != &other) {
        std::copy(other.bytes_.begin(), other.bytes_.end(), bytes_.begin());
        tools::WipeSecret(other.bytes_.data(), other.bytes_.size());
    }
    return *this;
}

}  // namespace arvendel::sequence
