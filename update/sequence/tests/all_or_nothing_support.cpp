/*
 * Prepares the folders and signed packages the all-or-nothing tests work on, and turns a program
 * folder into a map that can be compared with ==. A test writes the old version, takes its state,
 * and then either lets Install run the whole installation from the package file or lets Stage
 * prepare the same package and hand back the plan, so that the test can apply the commit step by
 * step. Contents follow from the entry number and times from one base taken once per run, so
 * states from different fixtures can be compared too.
 */
#include "all_or_nothing_support.h"

#include <chrono>
#include <vector>

#include "byte_source.h"
#include "file_layer.h"
#include "install_package.h"
#include "package_signature.h"
#include "package_staging.h"
#include "zip_end_record.h"

namespace arvendel::sequence::tests {

namespace fs = std::filesystem;

std::string FiveEntryPackage(int broken,
                             const std::function<void(testsupport::ZipTestEntry&)>& breakIt) {
    testsupport::ZipTestWriter writer;
    for (int i = 0; i < kFiveEntries; ++i) {
        testsupport::ZipTestEntry entry;
        // Entry 0 is app.dat, 1 and 3 go to "fresh", 2 and 4 to "kept", so a single package
        // replaces a file, makes a folder and adds to an existing one.
        entry.name = i == 0 ? "app.dat" : i % 2 ? "fresh/file" + std::to_string(i) + ".txt"
                                                : "kept/file" + std::to_string(i) + ".txt";
        // The length and the letter both differ per entry: entry 0 is 300 times 'a', entry 4 is
        // 304 times 'e'. A file that got another entry's data therefore shows up in the state.
        entry.data = std::string(300 + i, static_cast<char>('a' + i));
        if (i == broken) {
            breakIt(entry);
        }
        writer.Add(entry);
    }
    return Signed(writer.Build());
}

FolderState StateOf(const fs::path& folder) {
    FolderState state;
    const std::string backup = std::string(kBackupName);
    for (auto item = fs::recursive_directory_iterator(folder);
         item != fs::recursive_directory_iterator(); ++item) {
        std::string relative = item->path().lexically_relative(folder).generic_string();
        if (relative == backup) {
            // Skipping the backup's own name is not enough: without this call the iterator would
            // still descend into it and report its contents.
            item.disable_recursion_pending();
            continue;
        }
        const fs::file_status status = item->symlink_status();
        const auto permissions = static_cast<unsigned>(status.permissions());
        std::string description = std::to_string(permissions);
        if (fs::is_directory(status)) {
            // A folder's own time changes with every name made in it, also
            // by a staging area that is gone again: not compared.
            state[relative + "/"] = "folder " + description;
            continue;
        }
        description += " " + std::to_string(item->last_write_time().time_since_epoch().count());
        state[relative] = "file " + description + " " + ReadBytes(item->path());
    }
    return state;
}

ProgramFolderFixture::ProgramFolderFixture() : program_(root_.path() / "program") {
    fs::create_directories(program_);
}

std::string ProgramFolderFixture::Folder() const {
    return program_.string() + kPathSeparator;
}

void ProgramFolderFixture::WriteOldVersion() {
    // The same times in every fixture of the run, so that two folders can
    // be compared.
    static const fs::file_time_type base = fs::file_time_type::clock::now();
    const auto dated = [](const fs::path& path, const std::string& contents, int hoursAgo) {
        WriteBytes(path, contents);
        fs::last_write_time(path, base - std::chrono::hours(hoursAgo));
    };
    dated(program_ / "app.dat", "the old application", 30);
    fs::create_directories(program_ / "kept");
    dated(program_ / "kept" / "old.txt", "an old file in a folder", 50);
    dated(program_ / "notes.txt", "read only", 70);
    // The permissions are narrowed last, since a read-only file could no longer be written or, on
    // some platforms, given its time.
    fs::permissions(program_ / "notes.txt", fs::perms::owner_read | fs::perms::group_read);
}

bool ProgramFolderFixture::Install(const std::string& package, std::string* reason) {
    WriteBytes(PackagePath(), package);
    UpdateJob job;
    job.packagePath = PackagePath().string();
    job.programFolder = Folder();
    return InstallPackage(&job, PublisherKeyHex(), reason);
}

CommitPlan ProgramFolderFixture::Stage(const std::string& package) {
    MemorySource source(package);
    const EndRecord endRecord = FindEndRecord(source);
    // Verification also yields the release, which is staged below as the text of the release
    // record, after the package's entries.
    const ReleaseNumber release = VerifyPackageSignature(source, endRecord, PublisherKeyHex());
    ZipArchive archive(source, endRecord);
    CreateStagingArea(Folder());
    PackageStaging staging(Folder());
    std::vector<char> buffer;
    for (std::size_t index = 0; index < archive.EntryCount(); ++index) {
        staging.StageEntry(archive, index, buffer);
    }
    staging.StageFile(std::string(kReleaseRecordName), FormatRelease(release) + "\n");
    return staging.Plan();
}

}  // namespace arvendel::sequence::tests
