#!/usr/bin/env python3
"""Writes the seed corpora of the package targets (run once; the seeds are
checked in). Archives of every kind the reader meets: stored and deflated
entries, folders, names with drives, backslashes and "..", data descriptors,
Unix modes, an empty archive, and a package signed with the fuzz targets' own
test key, whose public half fuzz_zip_reader and fuzz_zip_extract check
against. Needs Python's cryptography package for the signature."""
import hashlib
import io
import os
import zipfile

from cryptography.hazmat.primitives.asymmetric.ed25519 import Ed25519PrivateKey

HERE = os.path.dirname(os.path.abspath(__file__))
TEST_SEED = bytes(range(32))  # the fuzz targets' test key, not the publisher's
PREFIX = b"arvendel-signature ed25519 release "
RELEASE = b"1.2.3.4 "


def archive(entries, comment=b"", stream=False):
    buffer = io.BytesIO()

    class Unseekable(io.RawIOBase):
        def writable(self):
            return True

        def write(self, data):
            return buffer.write(data)

    target = Unseekable() if stream else buffer
    with zipfile.ZipFile(target, "w") as z:
        for name, data, method, unix_mode in entries:
            info = zipfile.ZipInfo(name, date_time=(2025, 1, 1, 12, 0, 0))
            info.compress_type = method
            if unix_mode is not None:
                info.create_system = 3
                info.external_attr = unix_mode << 16
            elif name.endswith("/"):
                info.external_attr = 0x10
            z.writestr(info, data)
        z.comment = comment
    return buffer.getvalue()


def signed(entries):
    """The archive signed as release 1.2.3.4: the signature covers every byte
    before its digits, the release in the comment among them."""
    key = Ed25519PrivateKey.from_private_bytes(TEST_SEED)
    unsigned = archive(entries, comment=PREFIX + RELEASE + b"x" * 128)
    covered = unsigned[: len(unsigned) - 128]
    signature = key.sign(hashlib.sha512(covered).digest())
    return covered + signature.hex().encode()


def public_key_hex():
    key = Ed25519PrivateKey.from_private_bytes(TEST_SEED)
    from cryptography.hazmat.primitives import serialization

    raw = key.public_key().public_bytes(serialization.Encoding.Raw, serialization.PublicFormat.Raw)
    return raw.hex()


S, D = zipfile.ZIP_STORED, zipfile.ZIP_DEFLATED
text = b"".join(b"line %d of a program file\n" % i for i in range(300))
seeds = {
    "empty": archive([]),
    "stored_and_deflated": archive([("readme.txt", b"hello\n", S, None), ("bin/app.dat", text, D, None)]),
    "folders": archive([("data/", b"", S, None), ("data/sub/", b"", S, None), ("data/sub/file.txt", b"x" * 70000, D, None)]),
    "odd_names": archive([("\\lead.txt", b"a", S, None), ("C:\\drive.txt", b"b", S, None),
                          ("dir\\back\\slash.txt", b"c", D, None), ("./dot/./x.txt", b"d", S, None)]),
    "leads_out": archive([("ok.txt", b"fine", S, None), ("../escape.txt", b"bad", S, None)]),
    "dots_and_blanks": archive([("a/. ./b.txt", b"x", S, None)]),
    "data_descriptor": archive([("streamed.txt", text, D, None), ("stored.txt", b"s" * 100, S, None)], stream=True),
    "unix_modes": archive([("tool.sh", b"#!/bin/sh\n", S, 0o100755), ("folder/", b"", S, 0o040700),
                           ("setuid", b"x", S, 0o104755), ("link", b"target", S, 0o120777)]),
    "signed": signed([("Arvendel.exe", b"MZ" + bytes(200), D, None), ("lang/de.txt", b"Hallo\n", S, None)]),
    "comment": archive([("a.txt", b"a", S, None)], comment=b"not a signature"),
}

for target in ("fuzz_zip_reader", "fuzz_zip_extract"):
    folder = os.path.join(HERE, "corpus", target)
    os.makedirs(folder, exist_ok=True)
    for name, data in seeds.items():
        with open(os.path.join(folder, name + ".zip"), "wb") as f:
            f.write(data)

folder = os.path.join(HERE, "corpus", "fuzz_package_texts")
os.makedirs(folder, exist_ok=True)
good_signature = PREFIX + RELEASE + bytes(64).hex().encode()
texts = {
    "public_key": public_key_hex().encode(),
    "public_key_upper": public_key_hex().upper().encode(),
    "signature": good_signature,
    "signature_upper": PREFIX + b"65535.0.0.65535 " + b"AB" * 64,
    "signature_short": good_signature[:-1],
    "signature_short_release": PREFIX + b"2.1 " + bytes(64).hex().encode(),
    "signature_without_release": b"arvendel-signature ed25519 " + bytes(64).hex().encode(),
    "secret_key_file": b"arvendel-secret-key ed25519 " + TEST_SEED.hex().encode() + b"\n",
    "empty": b"",
}
for name, data in texts.items():
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)
print("test public key:", public_key_hex())
