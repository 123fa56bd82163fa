// One update of a program folder from a package address, the way Update runs
// it, through this build's HTTP client: `delta` runs the worker (the delta
// path first), `whole` only the whole download and the installation, `hash`
// only the comparison of the installed files with the package's entry list
// (read from a package file). Prints the wall time and, for `delta`, the log.
//
//     delta_bench delta|whole URL KEY PROGRAM_FOLDER TEMP_FOLDER
//     delta_bench hash PACKAGE KEY PROGRAM_FOLDER
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "bench_window_ports.h"
#include "delta_update.h"
#include "download_package.h"
#include "download_url.h"
#include "file_layer.h"
#include "install_package.h"
#include "package_file.h"
#include "run_update.h"
#include "signed_entry_list_reader.h"
#include "update_log.h"
#include "zip_end_record.h"
#include "zip_reader.h"

namespace {

using namespace arvendel;

// Passes the text on as it comes, adding no line end. The precision in the format bounds the
// output, because a string_view need not end in a null character.
class StdoutLog : public sequence::LogFile {
  public:
    void Write(std::string_view text) override {
        std::printf("log: %.*s", static_cast<int>(text.size()), text.data());
    }
};

// Adds the separator only where it is missing, so a folder given either way yields the same path;
// an empty one becomes the separator alone.
std::string WithSeparator(std::string folder) {
    if (folder.empty() || folder.back() != sequence::kPathSeparator) {
        folder += sequence::kPathSeparator;
    }
    return folder;
}

// Opens the package and checks its entry list before the clock starts, so only ChangedEntries is
// measured. Returns 1 when there is no usable list; exceptions go on to main, which prints them.
int Hash(const std::string& packagePath, const std::string& key, const std::string& program) {
    const std::unique_ptr<sequence::ByteSource> package = sequence::OpenPackageFile(packagePath);
    const sequence::EndRecord endRecord = sequence::FindEndRecord(*package);
    sequence::ZipArchive archive(*package, endRecord);
    sequence::SignedEntryListReader reader;
    const auto index = reader.FindList(archive);
    if (!index) {
        std::fprintf(stderr, "the package has no entry list\n");
        return 1;
    }
    // CheckList gets the key and the index that FindList returned, so the list must be found
    // first. An empty result is reported as a list of a later form.
    const std::optional<sequence::EntryList> read =
        reader.CheckList(*package, archive, *index, key);
    if (!read) {
        std::fprintf(stderr, "the package's entry list is of a later form\n");
        return 1;
    }
    const sequence::EntryList& list = *read;
    const auto start = std::chrono::steady_clock::now();
    const std::vector<std::size_t> changed = sequence::ChangedEntries(WithSeparator(program), list);
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    std::printf("seconds %.3f entries %zu changed %zu\n", took.count(), list.entries.size(),
                changed.size());
    // Changed files are a measurement, not a failure: the exit code is 0 however many there are.
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() == 4 && args[0] == "hash") {
        try {
            return Hash(args[1], args[2], args[3]);
        } catch (const std::exception& error) {
            std::fprintf(stderr, "%s\n", error.what());
            return 1;
        }
    }
    // The size is tested before args[0] is read, so a call without arguments is handled too. A
    // hash call with the wrong number of arguments also ends up here, with exit code 2 where a
    // failed run gives 1.
    if (args.size() != 5 || (args[0] != "delta" && args[0] != "whole")) {
        std::fprintf(stderr,
                     "usage: %s delta|whole URL KEY PROGRAM_FOLDER TEMP_FOLDER\n"
                     "       %s hash PACKAGE KEY PROGRAM_FOLDER\n",
                     argv[0], argv[0]);
        return 2;
    }
    // The job and the environment below hold only the addresses of these objects, of ports and of
    // log, so all of them must live until the update has returned.
    bench::BenchProgress progressBar;
    bench::BenchTransferStatus statusBar;
    bench::BenchMessageBoxes messageBoxes;
    const transfer::TransferPorts ports = transfer::PlatformTransferPorts(&messageBoxes);
    sequence::UpdateLog log(std::make_unique<StdoutLog>());
    sequence::UpdateJob job;
    job.progressBar = &progressBar;
    job.statusBar = &statusBar;
    job.programFolder = WithSeparator(args[3]);
    sequence::UpdateEnvironment environment;
    environment.transferPorts = &ports;
    environment.packageUrl = args[1];
    environment.packageKey = args[2];
    environment.temporaryFolder = WithSeparator(args[4]);
    environment.log = &log;

    const auto start = std::chrono::steady_clock::now();
    bool succeeded = false;
    if (args[0] == "delta") {
        // Only a result of exactly 1 counts as success.
        succeeded = sequence::RunUpdate(&job, environment) == 1;
    } else {
        // Both steps work on the same job, so the download must come first. Success is what
        // InstallPackage returns.
        sequence::DownloadPackage(&job, environment);
        succeeded = sequence::InstallPackage(&job, environment.packageKey);
    }
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    // The time is printed for a failed run as well; the exit code tells the two apart.
    std::printf("seconds %.3f\n", took.count());
    return succeeded ? 0 : 1;
}
