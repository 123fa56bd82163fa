// A package download that did not end, and how the next start takes it up.
// While a body arrives the package lies at its own name, with its state
// (download_state.h) beside it. A download that ends without the whole
// package is set aside under kPartialPackageFileName, so that the
// installation never sees a package that was never complete; one that was
// killed is found in place, with its state. The next start puts the partial
// package back and continues it when the server still has the same body.
// A package without a state is complete, as it always was: one left by an
// earlier run keeps today's rules.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "download_url.h"

namespace arvendel::sequence {

// The partial package's name in the temporary folder while no run writes it.
inline constexpr const char* kPartialPackageFileName = "Arvendel.zip.part";

struct PartialDownloadPaths {
    std::string package;
    std::string partial;
    std::string state;
};

// The three paths in `temporaryFolder`, which ends in the separator.
PartialDownloadPaths PartialDownloadPathsIn(const std::string& temporaryFolder);

// Where a partial package goes on, and the validator its bytes came with.
struct Continuation {
    std::uint64_t from = 0;
    transfer::BodyValidator validator;
};

// At the start of a download: the partial package that the last start left,
// back in place, when it can be continued from `address` (its state names
// that address and a validator, and it holds some but not all of the body).
// Otherwise nothing of it is left and nullopt comes back.
std::optional<Continuation> TakeUpPartialDownload(const PartialDownloadPaths& paths,
                                                  const std::string& address);

// Removes the partial package (in place or set aside) and its state.
void DiscardPartialDownload(const PartialDownloadPaths& paths);

// Once an answer's header has arrived, before its body reaches the package:
// its validator and complete length, asked from `address`, as the state.
void RecordDownloadStart(const PartialDownloadPaths& paths, const std::string& address,
                         const transfer::DownloadResult& answer);

enum class DownloadEnd {
    // No body was begun: the package file is as the engine left it.
    Untouched,
    // The whole package arrived, its length as announced: its state is gone.
    Whole,
    // Cut off: set aside with its state for the next start.
    KeptPartial,
    // Neither whole nor continuable (no validator, longer than announced):
    // the package and its state are gone.
    Discarded,
};

// After the download's last answer `last`: what becomes of the package.
DownloadEnd SettleDownload(const PartialDownloadPaths& paths, const transfer::DownloadResult& last);

}  // namespace arvendel::sequence
