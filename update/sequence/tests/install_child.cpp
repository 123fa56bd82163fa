// The installation as a program of its own, for the test that kills it at
// many points: install_child PACKAGE PROGRAM_FOLDER KEY. Exit status 0 after
// a successful installation, 1 after a failed one, 2 for wrong arguments.
#include <cstdio>
#include <string>

#include "install_package.h"

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: install_child PACKAGE PROGRAM_FOLDER KEY\n");
        return 2;
    }
    arvendel::sequence::UpdateJob job;
    job.packagePath = argv[1];
    job.programFolder = argv[2];
    std::string reason;
    if (!arvendel::sequence::InstallPackage(&job, argv[3], &reason)) {
        std::fprintf(stderr, "%s\n", reason.c_str());
        return 1;
    }
    return 0;
}
