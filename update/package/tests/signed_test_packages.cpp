/*
 * Builds each key from one repeated byte, so a key is the same on every call and the two differ in
 * each byte, and passes archives on to the signing functions with key and release unchanged.
 */
#include "signed_test_packages.h"

#include <algorithm>
#include <utility>

#include "entry_list_signing.h"
#include "hex_text.h"

namespace arvendel::sequence::tests {

namespace {

SecretKey FilledKey(unsigned char value) {
    SecretKey key;
    std::fill_n(key.data(), key.size(), value);
    return key;
}

}  // namespace

SecretKey PublisherSecretKey() {
    return FilledKey(0x11);
}
SecretKey StrangerSecretKey() {
    return FilledKey(0x22);
}
// Derived from the secret key on each call, so the two cannot drift apart.
std::string PublisherKeyHex() {
    return FormatHex(PublicKeyOf(PublisherSecretKey()));
}

std::string Signed(std::string archive, const SecretKey& secretKey, const ReleaseNumber& release) {
    return SignArchive(std::move(archive), secretKey, release);
}

std::string SignedWithList(std::string archive, const SecretKey& secretKey,
                           const ReleaseNumber& release) {
    return SignArchiveWithEntryList(std::move(archive), secretKey, release);
}

}  // namespace arvendel::sequence::tests
