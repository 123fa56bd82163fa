// The publisher's side of the entry list (entry_list.h): the list signed with
// the secret key and put into a package, which is then signed as a whole.
// Only the signing tool and the tests link this, as the rest of the signing.
#pragma once

#include <string>

#include "entry_list.h"
#include "package_signing.h"
#include "random_access_file.h"
#include "release_number.h"
#include "secret_key.h"

namespace arvendel::sequence {

// The list's whole text: EntryListSignedText, then the signature's digits
// made with `secretKey` and the line end.
std::string SignEntryList(const EntryList& list, const SecretKey& secretKey);

// Puts the entry list of `package` as `release` into it as its last entry,
// in place of any list it held, then signs the whole package (SignPackage).
// Every other entry keeps its bytes; those that lay after a list it held
// move down by that list's size. PackageError, with the file unchanged, when
// it is not an archive whose every entry the installation could read, a name
// comes twice or the archive would need ZIP64 extensions.
void SignPackageWithEntryList(RandomAccessFile& package, const SecretKey& secretKey,
                              const ReleaseNumber& release);

// The same for an archive held in memory.
std::string SignArchiveWithEntryList(std::string archive, const SecretKey& secretKey,
                                     const ReleaseNumber& release);

}  // namespace arvendel::sequence
