// A program folder holding an old version, for the all-or-nothing tests: its
// state with contents, times and permissions, and installing or staging a
// package into it.
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <string>

#include "folder_commit.h"
#include "test_packages.h"
#include "zip_test_writer.h"

namespace arvendel::sequence::tests {

inline constexpr int kFiveEntries = 5;

// A signed package of five entries: a file that replaces app.dat, new files
// in a new folder "fresh", others in the existing folder "kept". Entry
// `broken` (none when out of range) is changed by `breakIt` first.
std::string FiveEntryPackage(int broken,
                             const std::function<void(testsupport::ZipTestEntry&)>& breakIt);

// Relative path -> kind, permissions, last-write time and contents; the
// backup of the previous version left out (it is the installation's own).
using FolderState = std::map<std::string, std::string>;

FolderState StateOf(const std::filesystem::path& folder);

class ProgramFolderFixture {
  public:
    ProgramFolderFixture();

    // app.dat (replaced by the test packages), kept/old.txt in a folder the
    // packages write into, a read-only notes.txt; each with a time of its own.
    void WriteOldVersion();
    FolderState State() const { return StateOf(program_); }

    // The program folder as the job names it, ending in the separator.
    std::string Folder() const;
    std::filesystem::path Path() const { return program_; }
    std::filesystem::path PackagePath() const { return root_.path() / "Arvendel.zip"; }

    // Writes the package and installs it; `reason` may be null.
    bool Install(const std::string& package, std::string* reason);
    // Stages every entry and the record, as the installation does before its
    // commit; the plan of that commit.
    CommitPlan Stage(const std::string& package);

  private:
    ScratchFolder root_;
    std::filesystem::path program_;
};

}  // namespace arvendel::sequence::tests
