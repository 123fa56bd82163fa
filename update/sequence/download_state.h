// What a download that did not end needs for the next start to continue it:
// the package address it was asked from, the validator of the body and the
// body's complete length. It lies beside the package in the temporary folder
// and is written as soon as an answer's header has arrived, before the first
// byte of its body, so that it is there also after Update was killed or the
// machine lost power. While it exists, the package beside it is partial.
// On the next start it is outside input: read strictly and bounded, opened
// with the package's care, since the temporary folder may be shared.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "response_head.h"

namespace arvendel::sequence {

// The state's file name in the temporary folder.
inline constexpr const char* kDownloadStateFileName = "Arvendel.zip.state";

// The longest state file read; a longer one is no state.
inline constexpr std::size_t kLongestDownloadState = 4096;

struct DownloadState {
    // The package address the download was asked from (before redirects).
    std::string address;
    // Empty: the body had no validator, and the partial cannot be continued.
    // Its complete length, when the answer told it, is kept either way.
    transfer::BodyValidator validator;
};

// The state as its file holds it:
//     Arvendel partial download 1
//     address http://update.example/Arvendel.zip
//     entity-tag "5f3a-1c2b"          (or "last-modified DATE", or "validator none")
//     length 123456                   (or "length unknown")
// each line ended by LF.
std::string FormatDownloadState(const DownloadState& state);

// The state `text` holds; nullopt for anything but the exact form above with
// an address of printable characters, a usable validator, and a length for a
// date.
std::optional<DownloadState> ParseDownloadState(std::string_view text);

// The state file at `path`, read with the package's checks (a regular file of
// this user that nobody else may change, not a link); nullopt when it is
// missing, unusable or not a state.
std::optional<DownloadState> ReadDownloadState(const std::string& path);

// Replaces the state file at `path` in one step; false when it could not be
// written (the download then goes on without one).
bool WriteDownloadState(const std::string& path, const DownloadState& state);

}  // namespace arvendel::sequence
