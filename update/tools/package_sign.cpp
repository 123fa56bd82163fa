// package-sign, the publisher's key, packing and signing tool.
//
//   package-sign keygen SECRET_FILE         new secret key (only the user may read it);
//                                           prints the public key
//   package-sign sign --release RELEASE SECRET_FILE PACKAGE
//                                           signs a ZIP package in place as RELEASE
//   package-sign verify PUBLIC_KEY PACKAGE  prints "release a.b.c.d" and exits 0 for a
//                                           valid signature, 1 otherwise
//   package-sign pack --release RELEASE SECRET_FILE FOLDER PACKAGE
//                                           a ZIP package of everything below FOLDER,
//                                           signed as RELEASE
//
// The signature and the release go into the archive comment (see
// package_signature.h), so the package stays an ordinary ZIP archive; sign
// and pack also put the signed entry list into it (entry_list.h), which
// verify checks when it is there.
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "checked_package.h"
#include "command_line.h"
#include "entry_list.h"
#include "entry_list_signing.h"
#include "folder_tree.h"
#include "hex_text.h"
#include "package_error.h"
#include "package_maker.h"
#include "package_signature.h"
#include "package_signing.h"
#include "random_access_file.h"
#include "release_number.h"
#include "release_option.h"
#include "secret_key.h"
#include "secret_key_file.h"
#include "new_package_file.h"
#include "zip_reader.h"

namespace {

using arvendel::sequence::PackageError;
using arvendel::sequence::SecretKey;
using arvendel::tools::UsageError;
using arvendel::tools::SecretText;

constexpr int kUsageError = 2;
// A secret key file is one short line; anything much longer is not one.
constexpr std::size_t kSecretKeyFileLimit = 4096;

constexpr std::string_view kUsage =
    "usage: package-sign keygen SECRET_FILE\n"
    "       package-sign sign --release RELEASE SECRET_FILE PACKAGE\n"
    "       package-sign verify PUBLIC_KEY PACKAGE\n"
    "       package-sign pack --release RELEASE SECRET_FILE FOLDER PACKAGE\n"
    "       package-sign --help | --version\n";

int Usage() {
    std::cerr << kUsage;
    return kUsageError;
}

int Help() {
    std::cout << kUsage
              << "\n"
                 "  keygen  writes a new secret key to SECRET_FILE, which must not exist,\n"
                 "          readable by you alone, and prints its public key (64 hex digits)\n"
                 "  sign    signs the ZIP archive PACKAGE in place with the key in SECRET_FILE\n"
                 "          as RELEASE: 1 to 4 numbers from 0 to 65535 separated by dots\n"
                 "          (missing parts are 0); Update never installs a lower release\n"
                 "          than the one it last installed. It adds the signed list of the\n"
                 "          entries (Arvendel.entries), replacing any list PACKAGE held\n"
                 "  verify  checks the signature of PACKAGE against PUBLIC_KEY (64 hex digits),\n"
                 "          and its entry list when it has one, and prints the release it\n"
                 "          vouches for: \"release a.b.c.d\"\n"
                 "  pack    writes everything below FOLDER into the ZIP archive PACKAGE, names\n"
                 "          relative to FOLDER, and signs it as RELEASE; a symbolic link, a\n"
                 "          special file or a name that Update refuses stops it, and then no\n"
                 "          package is written\n"
                 "\n"
                 "Exit status: 0 done, 1 failed (the reason is printed), 2 usage error.\n";
    return 0;
}

// One key in 2^32 has a public half that the verification refuses; draw
// again rather than hand out a key that could never check a package.
SecretKey GenerateUsableSecretKey() {
    SecretKey secretKey = arvendel::sequence::GenerateSecretKey();
    while (!arvendel::sequence::ParsePublicKey(
        arvendel::sequence::FormatHex(arvendel::sequence::PublicKeyOf(secretKey)))) {
        secretKey = arvendel::sequence::GenerateSecretKey();
    }
    return secretKey;
}

int Keygen(const std::string& secretPath) {
    const SecretKey secretKey = GenerateUsableSecretKey();
    {
        const SecretText text = arvendel::sequence::FormatSecretKeyFile(secretKey);
        arvendel::tools::CreateSecretKeyFile(secretPath, text.View());
    }
    std::cout << arvendel::sequence::FormatHex(arvendel::sequence::PublicKeyOf(secretKey)) << "\n";
    return 0;
}

SecretKey ReadSecretKey(const std::string& secretPath) {
    const SecretText text = arvendel::tools::ReadSecretKeyFile(secretPath, kSecretKeyFileLimit);
    std::optional<SecretKey> secretKey = arvendel::sequence::ParseSecretKeyFile(text.View());
    if (!secretKey) {
        throw PackageError("bad key file " + secretPath +
                           ": not a secret key written by package-sign keygen");
    }
    return std::move(*secretKey);
}

int Sign(const std::vector<std::string>& arguments) {
    const arvendel::tools::ReleaseOption option = arvendel::tools::TakeReleaseOption(arguments);
    if (option.operands.size() != 2) {
        throw UsageError("sign takes SECRET_FILE and PACKAGE");
    }
    const std::string& secretPath = option.operands[0];
    const std::string& packagePath = option.operands[1];
    const SecretKey secretKey = ReadSecretKey(secretPath);
    const auto package = arvendel::sequence::OpenRandomAccessFile(
        packagePath, arvendel::sequence::FileAccess::ReadWrite);
    // Listing the entries reads each one as the installation would: a package
    // it would refuse at an entry is refused here, before anything changes.
    arvendel::sequence::SignPackageWithEntryList(*package, secretKey, option.release);
    package->Flush();
    std::cout << "signed " << packagePath << " as release "
              << arvendel::sequence::FormatRelease(option.release) << "\n";
    return 0;
}

int Verify(std::string_view publicKey, const std::string& packagePath) {
    if (!arvendel::sequence::ParsePublicKey(publicKey)) {
        throw PackageError("the public key is not 64 hex digits of a usable Ed25519 public key");
    }
    const auto package =
        arvendel::sequence::OpenRandomAccessFile(packagePath, arvendel::sequence::FileAccess::Read);
    // The installation's own checks, without the installed side's release
    // rules: the whole central directory is read too.
    arvendel::sequence::CheckedPackage checked =
        arvendel::sequence::OpenCheckedPackage(*package, publicKey);
    // What the delta path takes from the list must be what the whole
    // package holds.
    const bool listed = arvendel::sequence::CheckPackageEntryList(*package, checked.archive,
                                                                  publicKey, checked.release)
                            .has_value();
    const std::size_t entryCount = checked.archive.EntryCount() - (listed ? 1 : 0);
    // Standard output holds the release alone, for scripts to read.
    std::cout << "release " << arvendel::sequence::FormatRelease(checked.release) << "\n";
    std::cerr << packagePath << ": valid signature, " << entryCount << " entries"
              << (listed ? ", and an entry list that is signed and names every entry"
                         : ", and no entry list: Update downloads it whole")
              << "\n";
    return 0;
}

// PackageError when the new package lies inside the tree: it would hold a
// part of itself.
void RequireOutsideTree(const std::vector<arvendel::tools::TreeItem>& tree,
                        const arvendel::tools::NewPackageFile& package,
                        const std::string& packagePath) {
    const arvendel::tools::FileIdentity packageIdentity = package.Identity();
    for (const arvendel::tools::TreeItem& item : tree) {
        if (!item.folder && item.identity == packageIdentity) {
            throw PackageError("the package " + packagePath +
                               " cannot lie inside the folder it is made of");
        }
    }
}

// The package is written beside its target and takes its place only when it
// is complete and signed; an older package stays as it was until then.
int Pack(const std::vector<std::string>& arguments) {
    const arvendel::tools::ReleaseOption option = arvendel::tools::TakeReleaseOption(arguments);
    if (option.operands.size() != 3) {
        throw UsageError("pack takes SECRET_FILE, FOLDER and PACKAGE");
    }
    const std::string& secretPath = option.operands[0];
    const std::string& folderPath = option.operands[1];
    const std::string& packagePath = option.operands[2];
    const SecretKey secretKey = ReadSecretKey(secretPath);
    // Made before the tree is read, so that the tree shows it when the
    // package would lie inside the folder it is made of.
    const auto package = arvendel::tools::CreatePackageBeside(packagePath);
    const auto tree = arvendel::tools::ListFolderTree(folderPath);
    RequireOutsideTree(tree, *package, packagePath);
    const auto entries = arvendel::tools::PackageEntries(tree);
    arvendel::tools::WritePackageArchive(entries, *package);
    arvendel::sequence::SignPackageWithEntryList(*package, secretKey, option.release);
    package->Commit();
    const std::size_t entryCount = entries.size();
    std::cout << "packed and signed " << packagePath << " as release "
              << arvendel::sequence::FormatRelease(option.release) << ", " << entryCount
              << " entries\n";
    return 0;
}

// Runs the command named by the first argument; Usage() when the arguments
// fit no command.
int RunCommand(const std::vector<std::string>& arguments) {
    const std::string& command = arguments[0];
    if (command == "keygen" && arguments.size() == 2) {
        return Keygen(arguments[1]);
    }
    if (command == "sign") {
        return Sign({arguments.begin() + 1, arguments.end()});
    }
    if (command == "verify" && arguments.size() == 3) {
        return Verify(arguments[1], arguments[2]);
    }
    if (command == "pack") {
        return Pack({arguments.begin() + 1, arguments.end()});
    }
    if ((command == "--help" || command == "-h" || command == "help") && arguments.size() == 1) {
        return Help();
    }
    if (command == "--version" && arguments.size() == 1) {
        std::cout << "package-sign " << ARVENDEL_VERSION << "\n";
        return 0;
    }
    return Usage();
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> arguments = arvendel::tools::CommandLineArguments(argc, argv);
    if (arguments.empty()) {
        return Usage();
    }
    try {
        return RunCommand(arguments);
    } catch (const UsageError& error) {
        std::cerr << "package-sign " << arguments[0] << ": " << error.what() << "\n";
        return Usage();
    } catch (const std::exception& error) {
        std::cerr << "package-sign " << arguments[0] << ": " << error.what() << "\n";
        return 1;
    }
}
