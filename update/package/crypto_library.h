// Start-up of the crypto library, once per process, before its first use.
#pragma once

namespace arvendel::sequence {

// PackageError when the library is older than the Ed25519 support needs.
void EnsureCryptoLibrary();

}  // namespace arvendel::sequence
