#include "test_packages.h"

#include <atomic>
#include <chrono>
#include <fstream>
#include <stdexcept>

#include "hex_text.h"
#include "package_error.h"

namespace arvendel::sequence::tests {

namespace {

// A package held in a string that SignPackage may change in place.
class StringPackage : public WritablePackage {
  public:
    explicit StringPackage(std::string& bytes) : bytes_(bytes) {}
    std::uint64_t Size() const override { return bytes_.size(); }
    void ReadAt(std::uint64_t offset, void* buffer, std::size_t size) override {
        MemorySource(bytes_).ReadAt(offset, buffer, size);
    }
    void WriteAt(std::uint64_t offset, const void* data, std::size_t size) override {
        if (bytes_.size() < offset + size) {
            bytes_.resize(offset + size);
        }
        bytes_.replace(offset, size, static_cast<const char*>(data), size);
    }
    void Truncate(std::uint64_t size) override { bytes_.resize(size); }

  private:
    std::string& bytes_;
};

SecretKey FilledKey(unsigned char value) {
    SecretKey key;
    key.fill(value);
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

std::string Signed(std::string archive, const SecretKey& secretKey) {
    StringPackage package(archive);
    SignPackage(package, secretKey);
    return archive;
}

std::string ReadBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw std::runtime_error("cannot read " + path.string());
    }
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteBytes(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
        throw std::runtime_error("cannot write " + path.string());
    }
}

std::map<std::string, std::string> Snapshot(const std::filesystem::path& root) {
    std::map<std::string, std::string> files;
    for (const auto& item : std::filesystem::recursive_directory_iterator(root)) {
        const std::string relative = item.path().lexically_relative(root).generic_string();
        if (item.is_directory()) {
            files[relative + "/"] = "";
        } else {
            files[relative] = ReadBytes(item.path());
        }
    }
    return files;
}

ScratchFolder::ScratchFolder() {
    static std::atomic<unsigned> counter{0};
    const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
    path_ = std::filesystem::temp_directory_path() /
            ("arvendel-sequence-test-" + std::to_string(stamp) + "-" + std::to_string(counter++));
    std::filesystem::create_directories(path_);
}

ScratchFolder::~ScratchFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

}  // namespace arvendel::sequence::tests
