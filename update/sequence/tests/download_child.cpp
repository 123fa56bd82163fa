// The package download as a program of its own, for the test that kills it
// while the body arrives: download_child ADDRESS TEMPORARY_FOLDER, the folder
// without its closing separator (a backslash before the closing quote of a
// Windows command line would escape it). Exit status 0 once the download has
// ended, 2 for wrong arguments.
#include <cstdio>
#include <string>

#include "download_package.h"
#include "download_url.h"
#include "file_layer.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: download_child ADDRESS TEMPORARY_FOLDER\n");
        return 2;
    }
    const arvendel::transfer::TransferPorts ports =
        arvendel::transfer::PlatformTransferPorts(nullptr);
    arvendel::sequence::UpdateEnvironment environment;
    environment.transferPorts = &ports;
    environment.packageUrl = argv[1];
    environment.temporaryFolder = std::string(argv[2]) + arvendel::sequence::kPathSeparator;
    arvendel::sequence::UpdateJob job;
    arvendel::sequence::DownloadPackage(&job, environment);
    return 0;
}
