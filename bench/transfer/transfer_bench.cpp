// One file-mode DownloadUrl of an address into a file, through this build's
// HTTP client, with a display that takes every operation and keeps nothing.
// Prints the wall time and the peak resident memory of the process, so that a
// script can set them against another client fetching the same address.
//
//     transfer_bench URL TARGET
#include <chrono>
#include <cstdio>
#include <string_view>

#include "bench_window_ports.h"
#include "download_url.h"
#include "peak_memory.h"

namespace {

using namespace arvendel;

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s URL TARGET\n", argv[0]);
        return 2;
    }
    bench::BenchProgress progressBar;
    bench::BenchTransferStatus statusBar;
    bench::BenchMessageBoxes messageBoxes;
    const transfer::TransferPorts ports = transfer::PlatformTransferPorts(&messageBoxes);

    transfer::DownloadRequest request;
    request.url = argv[1];
    request.verb = 1;
    request.headers = "User-Agent: Arvendel Update";
    request.targetPath = argv[2];
    request.transferId = 1;
    request.progressBar = &progressBar;
    request.statusBar = &statusBar;

    const auto start = std::chrono::steady_clock::now();
    const transfer::DownloadResult result = transfer::DownloadUrl(request, ports);
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;

    std::printf("seconds %.3f max_rss_kb %lld\n", took.count(), PeakMemoryKilobytes());
    return result.end != transfer::TransferEnd::Complete || messageBoxes.shown ? 1 : 0;
}
