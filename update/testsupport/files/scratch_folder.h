// Files on disk for tests: a scratch folder tree, whole-file reads and
// writes, and a snapshot of a tree to compare with what a test expects.
#pragma once

#include <filesystem>
#include <map>
#include <string>

namespace arvendel::testsupport {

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

}  // namespace arvendel::testsupport
