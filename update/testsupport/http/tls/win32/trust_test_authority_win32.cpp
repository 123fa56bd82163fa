// Windows platform code: puts a test certificate authority into the local
// machine's root store, or takes it out again, so that a test under Wine
// trusts the loopback TLS server the way Windows trusts any authority.
//
//   trust_test_authority add|remove CA.der
#include <windows.h>
// After windows.h, whose types it uses.
#include <wincrypt.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    if (argc != 3 || (std::string(argv[1]) != "add" && std::string(argv[1]) != "remove")) {
        std::fprintf(stderr, "usage: trust_test_authority add|remove CA.der\n");
        return 2;
    }
    std::ifstream in(argv[2], std::ios::binary);
    const std::vector<unsigned char> der(std::istreambuf_iterator<char>(in), {});
    if (der.empty()) {
        std::fprintf(stderr, "cannot read %s\n", argv[2]);
        return 1;
    }
    HCERTSTORE root =
        CertOpenStore(CERT_STORE_PROV_SYSTEM_A, 0, 0, CERT_SYSTEM_STORE_LOCAL_MACHINE, "Root");
    if (root == nullptr) {
        std::fprintf(stderr, "cannot open the root store: %lu\n", GetLastError());
        return 1;
    }
    bool done = false;
    if (std::string(argv[1]) == "add") {
        done = CertAddEncodedCertificateToStore(root, X509_ASN_ENCODING, der.data(),
                                                static_cast<DWORD>(der.size()),
                                                CERT_STORE_ADD_REPLACE_EXISTING, nullptr) != FALSE;
    } else {
        PCCERT_CONTEXT wanted = CertCreateCertificateContext(X509_ASN_ENCODING, der.data(),
                                                             static_cast<DWORD>(der.size()));
        PCCERT_CONTEXT found =
            wanted == nullptr ? nullptr
                              : CertFindCertificateInStore(root, X509_ASN_ENCODING, 0,
                                                           CERT_FIND_EXISTING, wanted, nullptr);
        // Deleting frees the context it is given.
        done = found == nullptr || CertDeleteCertificateFromStore(found) != FALSE;
        if (wanted != nullptr) {
            CertFreeCertificateContext(wanted);
        }
    }
    if (!done) {
        std::fprintf(stderr, "%s failed: %lu\n", argv[1], GetLastError());
    }
    CertCloseStore(root, 0);
    return done ? 0 : 1;
}
