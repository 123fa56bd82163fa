// Linux platform code: package-sign, the publisher's key and signing tool.
//
//   package-sign keygen SECRET_FILE          new secret key (mode 0600); prints the public key
//   package-sign sign SECRET_FILE PACKAGE    signs a ZIP package in place
//   package-sign verify PUBLIC_KEY PACKAGE   exit 0 for a valid signature, 1 otherwise
//
// The signature goes into the archive comment (see package_signature.h), so
// the package stays an ordinary ZIP archive.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <iostream>
#include <string>
#include <string_view>

#include "fd_package.h"
#include "hex_text.h"
#include "package_error.h"
#include "package_signature.h"
#include "package_signing.h"
#include "zip_reader.h"

namespace {

using arvendel::sequence::PackageError;
using arvendel::sequence::SecretKey;

constexpr int kUsageError = 2;
// A secret key file is one short line; anything much longer is not one.
constexpr std::size_t kSecretKeyFileLimit = 4096;

int Usage() {
    std::cerr << "usage: package-sign keygen SECRET_FILE\n"
                 "       package-sign sign SECRET_FILE PACKAGE\n"
                 "       package-sign verify PUBLIC_KEY PACKAGE\n";
    return kUsageError;
}

void Wipe(std::string& text) {
    explicit_bzero(text.data(), text.size());
    text.clear();
}

void Wipe(SecretKey& key) {
    explicit_bzero(key.data(), key.size());
}

int Keygen(const std::string& secretPath) {
    // Never overwrite: a lost secret key cannot be made again.
    const int fd =
        ::open(secretPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        throw PackageError("cannot create " + secretPath + ": " + std::strerror(errno) +
                           (errno == EEXIST ? " (an existing key is never overwritten)" : ""));
    }
    // One key in 2^32 has a public half that the verification refuses; draw
    // again rather than hand out a key that could never check a package.
    SecretKey secretKey = arvendel::sequence::GenerateSecretKey();
    while (!arvendel::sequence::ParsePublicKey(
        arvendel::sequence::FormatHex(arvendel::sequence::PublicKeyOf(secretKey)))) {
        Wipe(secretKey);
        secretKey = arvendel::sequence::GenerateSecretKey();
    }
    std::string text = arvendel::sequence::FormatSecretKeyFile(secretKey);
    const bool written =
        ::fchmod(fd, 0600) == 0 &&
        ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size()) &&
        ::fsync(fd) == 0;
    const int savedErrno = errno;
    ::close(fd);
    Wipe(text);
    if (!written) {
        ::unlink(secretPath.c_str());
        Wipe(secretKey);
        throw PackageError("cannot write " + secretPath + ": " + std::strerror(savedErrno));
    }
    const auto publicKey = arvendel::sequence::PublicKeyOf(secretKey);
    Wipe(secretKey);
    std::cout << arvendel::sequence::FormatHex(publicKey) << "\n";
    return 0;
}

SecretKey ReadSecretKey(const std::string& secretPath) {
    const int fd = ::open(secretPath.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        throw PackageError("cannot open the key file " + secretPath + ": " + std::strerror(errno));
    }
    std::string text(kSecretKeyFileLimit + 1, '\0');
    const ssize_t count = ::read(fd, text.data(), text.size());
    ::close(fd);
    if (count < 0) {
        Wipe(text);
        throw PackageError("cannot read the key file " + secretPath + ": " + std::strerror(errno));
    }
    text.resize(static_cast<std::size_t>(count));
    const auto secretKey = arvendel::sequence::ParseSecretKeyFile(text);
    Wipe(text);
    if (!secretKey) {
        throw PackageError("bad key file " + secretPath +
                           ": not a secret key written by package-sign keygen");
    }
    return *secretKey;
}

// A package the installation would refuse at an entry is refused here, before
// it is signed and published: every entry's local header, method (stored or
// deflated), encryption and sizes are checked.
void RequireInstallable(arvendel::sequence::ByteSource& package) {
    arvendel::sequence::ZipArchive archive(package, arvendel::sequence::FindEndRecord(package));
    for (std::size_t index = 0; index < archive.EntryCount(); ++index) {
        archive.OpenEntryData(index);
    }
}

int Sign(const std::string& secretPath, const std::string& packagePath) {
    SecretKey secretKey = ReadSecretKey(secretPath);
    try {
        arvendel::tools::FdPackage package(packagePath);
        RequireInstallable(package);
        arvendel::sequence::SignPackage(package, secretKey);
        package.Sync();
    } catch (...) {
        Wipe(secretKey);
        throw;
    }
    Wipe(secretKey);
    std::cout << "signed " << packagePath << "\n";
    return 0;
}

int Verify(std::string_view publicKey, const std::string& packagePath) {
    if (!arvendel::sequence::ParsePublicKey(publicKey)) {
        throw PackageError("the public key is not 64 hex digits of a usable Ed25519 public key");
    }
    arvendel::tools::FdPackage package(packagePath);
    const auto endRecord = arvendel::sequence::FindEndRecord(package);
    arvendel::sequence::VerifyPackageSignature(package, endRecord, publicKey);
    // The installation reads the whole central directory; so does the check.
    const arvendel::sequence::ZipArchive archive(package, endRecord);
    std::cout << packagePath << ": valid signature, " << archive.EntryCount() << " entries\n";
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        return Usage();
    }
    const std::string_view command = argv[1];
    try {
        if (command == "keygen" && argc == 3) {
            return Keygen(argv[2]);
        }
        if (command == "sign" && argc == 4) {
            return Sign(argv[2], argv[3]);
        }
        if (command == "verify" && argc == 4) {
            return Verify(argv[2], argv[3]);
        }
    } catch (const std::exception& error) {
        std::cerr << "package-sign " << command << ": " << error.what() << "\n";
        return 1;
    }
    return Usage();
}
