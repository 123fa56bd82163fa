// One start's package download (DownloadPackage) into a temporary folder,
// continuing what an earlier start left there, with a display that takes
// every operation and keeps nothing. Prints how the download ended, so that
// run_resume_bench.sh can set the bytes a proxy counted against the package.
//
//     resume_bench URL TEMPORARY_FOLDER
#include <chrono>
#include <cstdio>
#include <string_view>

#include "bench_window_ports.h"
#include "download_package.h"
#include "download_url.h"

namespace {

using namespace arvendel;

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s URL TEMPORARY_FOLDER\n", argv[0]);
        return 2;
    }
    bench::BenchProgress progressBar;
    bench::BenchTransferStatus statusBar;
    const transfer::TransferPorts ports = transfer::PlatformTransferPorts(nullptr);
    sequence::UpdateEnvironment environment;
    environment.transferPorts = &ports;
    environment.packageUrl = argv[1];
    environment.temporaryFolder = argv[2];
    sequence::UpdateJob job;
    job.progressBar = &progressBar;
    job.statusBar = &statusBar;
    sequence::DownloadOutcome outcome;

    const auto start = std::chrono::steady_clock::now();
    sequence::DownloadPackage(&job, environment, &outcome);
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;

    std::printf("seconds %.3f kept_partial %d continued %d\n", took.count(),
                outcome.keptPartial ? 1 : 0, outcome.continued ? 1 : 0);
    return 0;
}
