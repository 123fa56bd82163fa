// Linux platform code: installing a signed package (signature check included) against unzip -oq of
// the same package, in the same run, into an empty folder and over the
// version it replaces (with the backup's size); and the installation's peak memory for a
// package with one 10 MiB entry against one with a 1 GiB entry.
//
// The packages are generated at start-up in a scratch folder (made by the zip
// program, signed with package-sign) and removed at the end.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <stdexcept>
#include <string>

#include "install_package.h"

namespace {

namespace fs = std::filesystem;

constexpr int kFileCount = 2000;
constexpr std::size_t kPackageBytes = 200u << 20;

fs::path ScratchRoot() {
    static const fs::path root = [] {
        const char* base = std::getenv("ARVENDEL_BENCH_DIR");
        fs::path path = fs::path(base != nullptr ? base : fs::temp_directory_path().string()) /
                        ("arvendel-install-bench-" + std::to_string(::getpid()));
        fs::create_directories(path);
        return path;
    }();
    return root;
}

void Run(const std::string& command) {
    if (std::system(command.c_str()) != 0) {
        throw std::runtime_error("failed: " + command);
    }
}

std::string Capture(const std::string& command) {
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) {
        throw std::runtime_error("failed: " + command);
    }
    std::string output;
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) {
        output += buffer;
    }
    if (::pclose(pipe) != 0) {
        throw std::runtime_error("failed: " + command);
    }
    while (!output.empty() && output.back() == '\n') {
        output.pop_back();
    }
    return output;
}

// A program's files: about half compressible text, half incompressible data.
void WriteContent(const fs::path& path, std::size_t size, std::mt19937_64& random) {
    static const char* const kWords[] = {"cover ", "album ", "track ", "lyrics ", "artist ",
                                         "scan ",  "front ", "inlay ", "back ",   "\n"};
    std::string data;
    data.reserve(size);
    if (random() % 2 == 0) {
        while (data.size() < size) {
            data += kWords[random() % 10];
        }
        data.resize(size);
    } else {
        while (data.size() + 8 <= size) {
            const std::uint64_t value = random();
            data.append(reinterpret_cast<const char*>(&value), 8);
        }
        data.resize(size, 'x');
    }
    std::ofstream(path, std::ios::binary).write(data.data(), static_cast<std::streamsize>(size));
}

struct Packages {
    std::string publicKey;
    fs::path large;  // ~2,000 files, ~200 MiB
    fs::path small;  // one 10 MiB entry
    fs::path huge;   // one 1 GiB entry
};

fs::path MakePackage(const fs::path& content, const std::string& name, const std::string& key,
                     const char* zipOptions) {
    const fs::path package = ScratchRoot() / name;
    Run("cd '" + content.string() + "' && zip -q -r " + zipOptions + " '" + package.string() +
        "' .");
    Run(std::string(PACKAGE_SIGN_PATH) + " sign --release 1 '" + key + "' '" + package.string() +
        "' >/dev/null");
    fs::remove_all(content);
    return package;
}

const Packages& GetPackages() {
    static const Packages packages = [] {
        Packages result;
        const fs::path root = ScratchRoot();
        const std::string key = (root / "secret.key").string();
        result.publicKey = Capture(std::string(PACKAGE_SIGN_PATH) + " keygen '" + key + "'");
        std::mt19937_64 random(42);

        const fs::path content = root / "content";
        for (int i = 0; i < kFileCount; ++i) {
            const fs::path folder = content / ("dir" + std::to_string(i % 40));
            fs::create_directories(folder);
            // Sizes from 0 to twice the mean, so the total is about 200 MiB.
            const std::size_t size = random() % (2 * kPackageBytes / kFileCount);
            WriteContent(folder / ("file" + std::to_string(i) + ".dat"), size, random);
        }
        result.large = MakePackage(content, "large.zip", key, "");

        fs::create_directories(content);
        WriteContent(content / "ten.dat", 10u << 20, random);
        result.small = MakePackage(content, "small.zip", key, "");

        fs::create_directories(content);
        {
            // Compressible, so that the package stays small on disk.
            std::ofstream out(content / "giant.dat", std::ios::binary);
            std::string line;
            for (std::size_t written = 0; written < (1u << 30); written += line.size()) {
                line = "line " + std::to_string(written) + " of the giant entry\n";
                if (written + line.size() > (1u << 30)) {
                    line.resize((1u << 30) - written);
                }
                out << line;
            }
        }
        result.huge = MakePackage(content, "huge.zip", key, "-1");
        return result;
    }();
    return packages;
}

fs::path FreshFolder(const std::string& name) {
    const fs::path folder = ScratchRoot() / name;
    fs::remove_all(folder);
    fs::create_directories(folder);
    return folder;
}

// The installation deletes its package: each run gets a fresh hard link.
bool InstallOnce(const fs::path& package, const fs::path& folder, const std::string& key,
                 std::string* reason) {
    const fs::path link = ScratchRoot() / "Arvendel.zip";
    fs::remove(link);
    fs::create_hard_link(package, link);
    arvendel::sequence::UpdateJob job;
    job.packagePath = link.string();
    job.programFolder = folder.string() + "/";
    return arvendel::sequence::InstallPackage(&job, key, reason);
}

void BM_InstallPackage(benchmark::State& state) {
    const Packages& packages = GetPackages();
    for (auto _ : state) {
        state.PauseTiming();
        const fs::path folder = FreshFolder("installed");
        const fs::path link = ScratchRoot() / "Arvendel.zip";
        fs::remove(link);
        fs::create_hard_link(packages.large, link);
        arvendel::sequence::UpdateJob job;
        job.packagePath = link.string();
        job.programFolder = folder.string() + "/";
        std::string reason;
        state.ResumeTiming();
        if (!arvendel::sequence::InstallPackage(&job, packages.publicKey, &reason)) {
            state.SkipWithError(reason.c_str());
            break;
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kPackageBytes));
    state.counters["package_MiB"] = static_cast<double>(fs::file_size(packages.large)) / (1 << 20);
}

std::uintmax_t TreeBytes(const fs::path& root) {
    std::uintmax_t bytes = 0;
    for (const auto& item : fs::recursive_directory_iterator(root)) {
        if (item.is_regular_file()) {
            bytes += item.file_size();
        }
    }
    return bytes;
}

// The same package over the version it replaces (here: itself), as an update
// runs: every file is moved aside into the backup of the previous version,
// which stays until the next installation. Reports the backup's size.
void BM_InstallPackageOverPrevious(benchmark::State& state) {
    const Packages& packages = GetPackages();
    std::uintmax_t backupBytes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const fs::path folder = FreshFolder("replaced");
        std::string reason;
        if (!InstallOnce(packages.large, folder, packages.publicKey, &reason)) {
            state.SkipWithError(reason.c_str());
            break;
        }
        const fs::path link = ScratchRoot() / "Arvendel.zip";
        fs::remove(link);
        fs::create_hard_link(packages.large, link);
        arvendel::sequence::UpdateJob job;
        job.packagePath = link.string();
        job.programFolder = folder.string() + "/";
        state.ResumeTiming();
        if (!arvendel::sequence::InstallPackage(&job, packages.publicKey, &reason)) {
            state.SkipWithError(reason.c_str());
            break;
        }
        state.PauseTiming();
        backupBytes = TreeBytes(folder / "Arvendel.previous");
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kPackageBytes));
    state.counters["backup_MiB"] = static_cast<double>(backupBytes) / (1 << 20);
}

void BM_UnzipOq(benchmark::State& state) {
    const Packages& packages = GetPackages();
    for (auto _ : state) {
        state.PauseTiming();
        const fs::path folder = FreshFolder("unzipped");
        // With state.range(0) 1, followed by one flush of the volume (sync
        // -f), as durable as the installation's staged files before their
        // commit.
        std::string command =
            "unzip -oq '" + packages.large.string() + "' -d '" + folder.string() + "'";
        if (state.range(0) == 1) {
            command += " && sync -f '" + folder.string() + "'";
        }
        state.ResumeTiming();
        if (std::system(command.c_str()) != 0) {
            state.SkipWithError("unzip failed");
            break;
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kPackageBytes));
}

// Installs in a child process and reports the child's peak resident size.
void BM_PeakMemory(benchmark::State& state) {
    const Packages& packages = GetPackages();
    const fs::path& package = state.range(0) == 0 ? packages.small : packages.huge;
    long peakKiB = 0;
    for (auto _ : state) {
        const fs::path folder = FreshFolder("peak");
        const pid_t child = ::fork();
        if (child == 0) {
            std::string reason;
            ::_exit(InstallOnce(package, folder, packages.publicKey, &reason) ? 0 : 1);
        }
        int status = 0;
        rusage usage{};
        ::wait4(child, &status, 0, &usage);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("installation failed");
            break;
        }
        peakKiB = std::max(peakKiB, usage.ru_maxrss);
    }
    state.counters["peak_rss_KiB"] = static_cast<double>(peakKiB);
    state.SetLabel(state.range(0) == 0 ? "one 10 MiB entry" : "one 1 GiB entry");
}

// Real time for both: unzip's work is done in a child process.
BENCHMARK(BM_InstallPackage)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(5)
    ->UseRealTime();
BENCHMARK(BM_InstallPackageOverPrevious)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(5)
    ->UseRealTime();
BENCHMARK(BM_UnzipOq)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(5)
    ->UseRealTime();
BENCHMARK(BM_PeakMemory)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code ignored;
    fs::remove_all(ScratchRoot(), ignored);
    return 0;
}
