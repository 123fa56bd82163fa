// Staging a package: every entry extracted and checked into the staging area
// of the program folder, and the plan of the renames that will put them in
// place. Nothing of the program folder itself changes here.
#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "file_layer.h"
#include "folder_commit.h"
#include "sha256.h"
#include "zip_reader.h"

namespace arvendel::sequence {

// The size of the one output block through which every entry streams.
inline constexpr std::size_t kOutputBlockSize = 65535;

class PackageStaging {
  public:
    // The staging area must exist (CreateStagingArea).
    explicit PackageStaging(std::string programFolder);

    // Stages entry `index`: a folder entry becomes a staged folder, every
    // other entry a regular file (never a link) whose size and CRC-32 have
    // been checked; the folders its target needs are staged too. A target
    // that could not be replaced (a folder where a file goes, a file where a
    // folder goes, a read-only file, a file held by another program) fails
    // here, before anything has changed. `buffer` holds kOutputBlockSize
    // bytes. PackageError on any failure.
    void StageEntry(ZipArchive& archive, std::size_t index, std::vector<char>& buffer);

    // Stages a folder entry of the native name `name` with its metadata.
    void StageFolderEntry(const std::string& name, const EntryMetadata& metadata);

    // Stages the file entry of the native name `name` as a copy of the file
    // `from`, with `metadata`, and gives the size and SHA-256 of what it
    // staged, for the caller to check. PackageError when `from` cannot be
    // read or the target cannot be replaced.
    std::pair<std::uint64_t, Sha256Digest> StageCopiedFile(const std::string& name,
                                                     const EntryMetadata& metadata,
                                                     const std::string& from);

    // Stages the file `name` in the program folder itself holding `text`,
    // after the entries (the release record).
    void StageFile(const std::string& name, const std::string& text);

    // Takes the file `name` out of the program folder itself when a file of
    // that name is there: moved aside with the files the commit replaces.
    // PackageError when it could not be moved.
    void StageRemoval(const std::string& name);

    const CommitPlan& Plan() const { return plan_; }

  private:
    // The step of the folder named by the first `count` components, staged
    // with its parents when new.
    std::size_t StageFolders(const std::vector<std::string>& components, std::size_t count);
    std::size_t AddStep(StepKind kind, const std::vector<std::string>& components);
    std::size_t FileStep(const std::vector<std::string>& components);

    std::string programFolder_;
    CommitPlan plan_;
    // Steps by their components joined with '/'.
    std::map<std::string, std::size_t> stepByPath_;
};

}  // namespace arvendel::sequence
