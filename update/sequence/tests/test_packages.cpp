#include "test_packages.h"

#include <algorithm>
#include <utility>

#include "folder_commit.h"
#include "hex_text.h"
#include "package_error.h"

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
std::string PublisherKeyHex() {
    return FormatHex(PublicKeyOf(PublisherSecretKey()));
}

std::string Signed(std::string archive, const SecretKey& secretKey, const ReleaseNumber& release) {
    return SignArchive(std::move(archive), secretKey, release);
}

std::map<std::string, std::string> ProgramFiles(const std::filesystem::path& programFolder) {
    std::map<std::string, std::string> files = Snapshot(programFolder);
    const std::string backup = std::string(kBackupName) + "/";
    std::erase_if(files, [&](const auto& item) { return item.first.starts_with(backup); });
    return files;
}

}  // namespace arvendel::sequence::tests
