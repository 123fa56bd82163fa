#include "release_record.h"

#include <fstream>
#include <memory>

#include "target_files.h"

namespace arvendel::sequence {

namespace {

// A record is one short line; a longer file is no record.
constexpr std::size_t kRecordLimit = 64;

std::string RecordPath(const std::string& programFolder) {
    std::string path = programFolder;
    while (!path.empty() && (path.back() == kPathSeparator || path.back() == '/')) {
        path.pop_back();
    }
    return path + kPathSeparator + std::string(kReleaseRecordName);
}

}  // namespace

std::optional<ReleaseNumber> ReadReleaseRecord(const std::string& programFolder) {
    std::ifstream in(RecordPath(programFolder), std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    std::string text(kRecordLimit + 1, '\0');
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    if (in.bad()) {
        return std::nullopt;
    }
    text.resize(static_cast<std::size_t>(in.gcount()));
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
