/*
 * Moves whole files between disk and strings, and flattens a folder tree into a map that can be
 * compared with an expected one. Snapshot gets file contents through ReadBytes, so a file that
 * cannot be opened makes it throw instead of going missing from the map. ScratchFolder creates its
 * folder under the system's temporary directory and removes the tree when it is destroyed.
 */
#include "scratch_folder.h"

#include <atomic>
#include <chrono>
#include <fstream>
#include <stdexcept>

namespace arvendel::testsupport {

std::string ReadBytes(const std::filesystem::path& path) {
    // Binary mode keeps "\r\n" as two bytes on Windows; text mode would change the contents.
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
            // The trailing slash tells an empty folder from an empty file: "a/" against "a", both
            // mapped to "".
            files[relative + "/"] = "";
        } else {
            files[relative] = ReadBytes(item.path());
        }
    }
    return files;
}

ScratchFolder::ScratchFolder() {
    static std::atomic<unsigned> counter{0};
    // The clock value separates runs of the program, the counter separates folders made within one
    // clock tick of the same run.
    const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
    path_ = std::filesystem::temp_directory_path() /
            ("arvendel-test-" + std::to_string(stamp) + "-" + std::to_string(counter++));
    std::filesystem::create_directories(path_);
}

ScratchFolder::~ScratchFolder() {
    // The overload with an error code does not throw on a failed removal, such as a file still
    // open, so the destructor cannot end the test program.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

}  // namespace arvendel::testsupport
