/*
 * Turns the release record into its two optional release numbers and back into text. The reading
 * functions end in ParseReleaseRecord, which yields a whole valid record or an empty one, so
 * callers do not see half of a damaged file. FormatReleaseRecord produces the form that the parser
 * accepts, and WriteReleaseRecord puts that text in place through a new file beside the old one.
 */
#include "release_record.h"

#include <memory>

#include "entry_path.h"
#include "file_layer.h"

namespace arvendel::sequence {

namespace {

// A record is two short lines; a longer file is no record.
constexpr std::size_t kRecordLimit = 128;
// The space belongs to the word, so cutting off its length leaves just the number.
constexpr std::string_view kDeclinedWord = "declined ";

std::string RecordPath(const std::string& programFolder) {
    return TargetPath(programFolder, EntryPath{{std::string(kReleaseRecordName)}, false},
                      kPathSeparator);
}

// One line of the record without its end (LF, CR LF, or none for the last).
bool NextLine(std::string_view& text, std::string_view& line) {
    if (text.empty()) {
        return false;
    }
    const std::size_t end = text.find('\n');
    line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    // A CR is dropped only in front of an LF; at the end of an unfinished last line it stays and
    // goes to the release parser.
    if (end != std::string_view::npos && line.ends_with('\r')) {
        line.remove_suffix(1);
    }
    return true;
}

}  // namespace

std::optional<std::string> ReadReleaseRecordText(const std::string& path) {
    return ReadSmallFile(path, kRecordLimit);
}

ReleaseRecord ReadFullReleaseRecord(const std::string& programFolder) {
    const std::optional<std::string> text = ReadReleaseRecordText(RecordPath(programFolder));
    return text ? ParseReleaseRecord(*text) : ReleaseRecord{};
}

ReleaseRecord ParseReleaseRecord(std::string_view text) {
    std::string_view rest = text;
    std::string_view line;
    ReleaseRecord record;
    if (!NextLine(rest, line)) {
        return {};
    }
    // The installed line may be missing, in which case the first line has to be the declined one.
    if (!line.starts_with(kDeclinedWord)) {
        record.installed = ParseRelease(line);
        if (!record.installed) {
            return {};
        }
        if (!NextLine(rest, line)) {
            return record;
        }
    }
    if (!line.starts_with(kDeclinedWord)) {
        return {};
    }
    record.declined = ParseRelease(line.substr(kDeclinedWord.size()));
    // Text after the declined line makes the whole record invalid, including an installed release
    // already read.
    if (!record.declined || !rest.empty()) {
        return {};
    }
    return record;
}

std::optional<ReleaseNumber> ReadReleaseRecord(const std::string& programFolder) {
    return ReadFullReleaseRecord(programFolder).installed;
}

std::string FormatReleaseRecord(const ReleaseRecord& record) {
    std::string text;
    if (record.installed) {
        text += FormatRelease(*record.installed) + "\n";
    }
    if (record.declined) {
        text += std::string(kDeclinedWord) + FormatRelease(*record.declined) + "\n";
    }
    return text;
}

// Writes no declined line, so a new installation ends the refusal left by an earlier return.
void WriteReleaseRecord(const std::string& programFolder, const ReleaseNumber& release) {
    const std::string path = RecordPath(programFolder);
    const std::string text = FormatReleaseRecord({release, std::nullopt});
    const std::unique_ptr<NewFile> output = NewFile::CreateBeside(path);
    output->Write(text.data(), text.size());
    output->SetMetadata(EntryMetadata{});
    output->MoveOver(path);
}

}  // namespace arvendel::sequence
