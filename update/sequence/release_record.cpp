#include "release_record.h"

#include <cstdio>
#include <memory>

#include "entry_path.h"
#include "target_files.h"

namespace arvendel::sequence {

namespace {

// A record is one short line; a longer file is no record.
constexpr std::size_t kRecordLimit = 64;

// The record is read with C stdio: a file stream would bring the C++
// runtime's stream and locale machinery into Update, some 800 KB of the
// statically linked Windows program.
struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

std::string RecordPath(const std::string& programFolder) {
    return TargetPath(programFolder, EntryPath{{std::string(kReleaseRecordName)}, false},
                      kPathSeparator);
}

}  // namespace

std::optional<ReleaseNumber> ReadReleaseRecord(const std::string& programFolder) {
    const std::unique_ptr<std::FILE, FileCloser> in(
        std::fopen(RecordPath(programFolder).c_str(), "rb"));
    if (!in) {
        return std::nullopt;
    }
    std::string text(kRecordLimit + 1, '\0');
    const std::size_t count = std::fread(text.data(), 1, text.size(), in.get());
    if (std::ferror(in.get()) != 0) {
        return std::nullopt;
    }
    text.resize(count);
    std::string_view line = text;
    if (line.ends_with('\n')) {
        line.remove_suffix(1);
        if (line.ends_with('\r')) {
            line.remove_suffix(1);
        }
    }
    return ParseRelease(line);
}

void WriteReleaseRecord(const std::string& programFolder, const ReleaseNumber& release) {
    const std::string path = RecordPath(programFolder);
    const std::string text = FormatRelease(release) + "\n";
    const std::unique_ptr<OutputFile> output = OutputFile::CreateBeside(path);
    output->Write(text.data(), text.size());
    output->Commit(EntryMetadata{});
}

}  // namespace arvendel::sequence
