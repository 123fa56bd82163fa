// Helpers of the sequence tests: signing archives in memory with test keys,
// and a scratch folder tree on disk.
#pragma once

#include <filesystem>
#include <map>
#include <string>

#include "package_signing.h"

namespace arvendel::sequence::tests {

// Fixed test keys: the publisher's and a stranger's.
SecretKey PublisherSecretKey();
SecretKey StrangerSecretKey();
std::string PublisherKeyHex();

// The archive with its comment replaced by a signature made with `secretKey`,
// through the same code as the signing tool.
std::string Signed(std::string archive, const SecretKey& secretKey = PublisherSecretKey());

std::string ReadBytes(const std::filesystem::path& path);
void WriteBytes(const std::filesystem::path& path, const std::string& bytes);

// Every file and folder below `root`: relative path with '/' separators ->
// contents; folders as "name/" -> "".
std::map<std::string, std::string> Snapshot(const std::filesystem::path& root);

// A fresh empty folder, removed with everything in it at destruction.
class ScratchFolder {
  public:
    ScratchFolder();
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    const std::filesystem::path& path() const { return path_; }

  private:
    std::filesystem::path path_;
};

}  // namespace arvendel::sequence::tests
