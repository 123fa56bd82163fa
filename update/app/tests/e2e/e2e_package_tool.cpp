// A signing helper of the end-to-end tests, built for both targets from the
// signing code of package-sign, so that the Windows tests can make their keys
// and packages under Wine:
//   e2e_package_tool keygen SECRET_FILE     prints the public key (64 hex digits)
//   e2e_package_tool sign --release RELEASE SECRET_FILE PACKAGE
// (its sign adds the entry list, as package-sign does)
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>

#include "entry_list_signing.h"
#include "hex_text.h"
#include "package_error.h"
#include "package_signature.h"
#include "package_signing.h"
#include "release_number.h"

namespace {

using namespace arvendel::sequence;

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw PackageError("cannot read " + path);
    }
    return std::string(std::istreambuf_iterator<char>(in), {});
}

int Run(int argc, char** argv) {
    const std::string command = argc > 1 ? argv[1] : "";
    if (command == "keygen" && argc == 3) {
        const SecretKey secret = GenerateSecretKey();
        std::ofstream(argv[2], std::ios::binary) << FormatSecretKeyFile(secret).View();
        std::cout << FormatHex(PublicKeyOf(secret)) << '\n';
        return 0;
    }
    if (command == "sign" && argc == 6 && std::string(argv[2]) == "--release") {
        const auto release = ParseRelease(argv[3]);
        const auto secret = ParseSecretKeyFile(ReadFile(argv[4]));
        if (!release || !secret) {
            std::cerr << "not a release and a secret key file: " << argv[3] << ' ' << argv[4]
                      << '\n';
            return 1;
        }
        const std::string signedArchive =
            SignArchiveWithEntryList(ReadFile(argv[5]), *secret, *release);
        std::ofstream(argv[5], std::ios::binary | std::ios::trunc) << signedArchive;
        return 0;
    }
    std::cerr << "usage: e2e_package_tool keygen SECRET_FILE\n"
                 "       e2e_package_tool sign --release RELEASE SECRET_FILE PACKAGE\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        return Run(argc, argv);
    } catch (const std::exception& error) {
        std::cerr << error.what() << '\n';
        return 1;
    }
}
