/*
 * Turns the state of an unfinished download into four lines of text and back, and keeps that text
 * in a file. Writing goes through FormatDownloadState into a new file that replaces the old one;
 * reading checks the file's size and hands its text to ParseDownloadState. The parser takes the
 * lines by position, so both sides must change together. The file functions turn every exception
 * into nullopt or false.
 */
#include "download_state.h"

#include <memory>
#include <vector>

#include "file_layer.h"
#include "package_file.h"

namespace arvendel::sequence {

namespace {

constexpr std::string_view kFirstLine = "Arvendel partial download 1";
constexpr std::size_t kLongestAddress = 2048;

bool IsPrintable(std::string_view text) {
    for (const char c : text) {
        // Bytes above 0x7F fail whether char is signed or not: they are either negative and so
        // below 0x20, or above 0x7E.
        if (c < 0x20 || c > 0x7E) {
            return false;
        }
    }
    return true;
}

// The text after "KEY " on a line that starts so; nullopt otherwise.
std::optional<std::string_view> After(std::string_view line, std::string_view key) {
    // A line that is only the key fails here, so line[key.size()] exists below. "address " with
    // nothing after the blank passes and yields an empty view, which the caller has to refuse.
    if (line.size() <= key.size() || line.substr(0, key.size()) != key ||
        line[key.size()] != ' ') {
        return std::nullopt;
    }
    return line.substr(key.size() + 1);
}

}  // namespace

std::string FormatDownloadState(const DownloadState& state) {
    std::string text = std::string(kFirstLine) + "\n";
    text += "address " + state.address + "\n";
    if (state.validator.Empty()) {
        text += "validator none\n";
    } else {
        text += (state.validator.entityTag ? "entity-tag " : "last-modified ") +
                state.validator.text + "\n";
    }
    const std::optional<std::uint64_t>& length = state.validator.completeLength;
    text += "length " + (length ? std::to_string(*length) : std::string("unknown")) + "\n";
    return text;
}

std::optional<DownloadState> ParseDownloadState(std::string_view text) {
    // The loop below relies on the final LF: with it every find succeeds, while npos + 1 would
    // wrap to 0, remove nothing and loop without end.
    if (text.size() > kLongestDownloadState || text.empty() || text.back() != '\n') {
        return std::nullopt;
    }
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        lines.push_back(text.substr(0, end));
        text.remove_prefix(end + 1);
    }
    // Must come before lines[1] to lines[3] are used; an LF inside a value makes a fifth line and
    // is refused here too.
    if (lines.size() != 4 || lines[0] != kFirstLine) {
        return std::nullopt;
    }
    DownloadState state;
    const std::optional<std::string_view> address = After(lines[1], "address");
    if (!address || address->empty() || address->size() > kLongestAddress ||
        !IsPrintable(*address)) {
        return std::nullopt;
    }
    state.address = std::string(*address);
    if (const auto tag = After(lines[2], "entity-tag")) {
        if (!transfer::IsUsableEntityTag(*tag)) {
            return std::nullopt;
        }
        state.validator.text = std::string(*tag);
        state.validator.entityTag = true;
    } else if (const auto date = After(lines[2], "last-modified")) {
        if (!transfer::IsUsableDate(*date)) {
            return std::nullopt;
        }
        state.validator.text = std::string(*date);
    } else if (lines[2] != "validator none") {
        return std::nullopt;
    }
    const std::optional<std::string_view> length = After(lines[3], "length");
    if (!length) {
        return std::nullopt;
    }
    // "unknown" leaves completeLength empty, which is accepted with an entity tag or with no
    // validator at all.
    if (*length != "unknown") {
        state.validator.completeLength = transfer::ParseDecimal(*length);
        if (!state.validator.completeLength) {
            return std::nullopt;
        }
    } else if (!state.validator.Empty() && !state.validator.entityTag) {
        // A date names a body only together with its length.
        return std::nullopt;
    }
    return state;
}

std::optional<DownloadState> ReadDownloadState(const std::string& path) {
    try {
        const std::unique_ptr<ByteSource> file = OpenPackageFile(path);
        const std::uint64_t size = file->Size();
        // Bounded before the string is allocated, so an oversized file costs no memory.
        if (size == 0 || size > kLongestDownloadState) {
            return std::nullopt;
        }
        std::string text(static_cast<std::size_t>(size), '\0');
        file->ReadAt(0, text.data(), text.size());
        return ParseDownloadState(text);
    } catch (...) {
        // Missing, someone else's, a link, unreadable: no state.
        return std::nullopt;
    }
}

bool WriteDownloadState(const std::string& path, const DownloadState& state) {
    try {
        const std::string text = FormatDownloadState(state);
        // When Write or MoveOver throws, the new file removes itself and the earlier state stays
        // in place.
        std::unique_ptr<NewFile> file = NewFile::CreateBeside(path);
        file->Write(text.data(), text.size());
        file->MoveOver(path);
        return true;
    } catch (...) {
        return false;
    }
}

}  // namespace arvendel::sequence
