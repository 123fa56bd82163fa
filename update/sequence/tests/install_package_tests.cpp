// The installation step against packages on disk: tables of cases, each
// checking the status texts, the recorded window operations, the program
// folder's files (the release record among them) and the package afterwards.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <tuple>

#include "entry_list.h"
#include "install_package.h"
#include "file_layer.h"
#include "test_packages.h"
#include "window_recorder.h"
#include "zip_test_writer.h"

namespace arvendel::sequence::tests {
namespace {

using testsupport::ZipLayout;
using testsupport::ZipMethod;
using testsupport::ZipTestEntry;
using testsupport::ZipTestWriter;
using Files = std::map<std::string, std::string>;

// These are the status operations as the recorder writes them. They are compared literally, so a
// change to the recorder's wording has to be made here too.
constexpr const char* kInstalling = "text installing";
constexpr const char* kFailed = "text install-failed";
constexpr const char* kDone = "text install-done";

// What the window shows: entryCount < 0 when the archive never opened,
// otherwise the range and one position for each entry extracted.
std::vector<std::string> ExpectedOperations(int entryCount, int extracted, bool success) {
    std::vector<std::string> operations{kInstalling};
    // Zero differs from a negative count: an opened archive without entries still sets its range.
    // With entryCount 2, extracted 1 and no success, the list is installing, show 0, total 2,
    // advance 1, install-failed.
    if (entryCount >= 0) {
        operations.insert(operations.end(),
                          {"progress.show 0", "progress.total " + std::to_string(entryCount)});
        for (int i = 1; i <= extracted; ++i) {
            operations.push_back("progress.advance " + std::to_string(i));
        }
    }
    operations.push_back(success ? kDone : kFailed);
    return operations;
}

// A package whose one byte at the offset chosen from its layout is changed
// after signing.
std::string TamperedAfterSigning(ZipTestWriter writer,
                                 std::function<std::uint64_t(const ZipLayout&)> where) {
    // Build fills the layout with offsets into the unsigned archive. They still fit the signed
    // package because signing leaves the archive's bytes at their places and puts its own text at
    // the end.
    ZipLayout layout;
    std::string package = Signed(writer.Build(&layout));
    package[where(layout)] ^= 0x01;
    return package;
}

// Text that deflate cannot squeeze much.
std::string NoisyText(std::size_t size) {
    std::string text(size, ' ');
    // The fixed seed gives the same text on every run, so the deflated size derived from it is
    // stable too.
    std::uint32_t state = 12345;
    for (char& c : text) {
        // The unsigned product wraps modulo 2^32, which is well defined. The letter is taken from
        // the upper 16 bits because the low bits of such a generator repeat after short periods.
        state = state * 1103515245u + 12345u;
        c = static_cast<char>('a' + (state >> 16) % 26);
    }
    return text;
}

// The order of adding matters to the cases: two.txt is the second entry, so a failure there comes
// after one staged entry, and dataOffsets[1] belongs to it.
ZipTestWriter ThreeFiles() {
    ZipTestWriter writer;
    writer.AddFile("one.txt", "first file").AddFile("two.txt", "second file");
    writer.AddFile("three.txt", std::string(100000, 'x'));
    return writer;
}

// What a successful installation of ThreeFiles leaves, apart from the release record, which the
// test body adds.
const Files kThreeFiles{
    {"one.txt", "first file"}, {"three.txt", std::string(100000, 'x')}, {"two.txt", "second file"}};

// One row of the tables below. The package is a function, not bytes, so it is built only when its
// own test runs and the parameter stays small while the tests are registered.
struct InstallCase {
    std::string name;
    // The package's bytes; nullopt: no package at all.
    std::function<std::optional<std::string>()> package;
    // The program folder before; folders as "name/".
    Files before;
    // -1: the archive is never opened.
    int entryCount;
    // Entries staged before the failure (all of them on success).
    int extracted;
    // Decides more than the return value: the last status text, whether a release record is
    // expected, and whether the package must be gone afterwards.
    bool success;
    // The program folder afterwards, without the backup; after a failure the
    // folder before. After a success it holds the record of kTestRelease too
    // unless this names a record.
    Files after;
    // Part of the failure's reason, to make sure the case failed for its own
    // cause and not another.
    std::string reason;
    // The failed installation deleted the package (it was older than the
    // installed release).
    bool packageDeleted = false;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// InstallCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const InstallCase& testCase, std::ostream* out) {
    *out << testCase.name;
}

// Cases about the archive itself. The successful ones name no record, so the test body expects the
// one of kTestRelease.
std::vector<InstallCase> Cases() {
    std::vector<InstallCase> cases;
    // An archive without entries is a valid package: it opens, shows a range of 0, succeeds and
    // leaves nothing but the release record.
    cases.push_back(
        {"EmptyArchive", [] { return Signed(ZipTestWriter().Build()); }, {}, 0, 0, true, {}, ""});
    // A folder entry counts like a file in the progress, hence two positions for one file.
    cases.push_back({"FolderThenFileInIt",
                     [] {
                         ZipTestWriter writer;
                         writer.AddDirectory("docs/").AddFile("docs/readme.txt", "read me");
                         return Signed(writer.Build());
                     },
                     {},
                     2,
                     2,
                     true,
                     {{"docs/", ""}, {"docs/readme.txt", "read me"}},
                     ""});
    // The folders a/ and a/b/ have no entries of their own and must be created for the file, yet
    // the progress counts only the one entry.
    cases.push_back({"FileInFolderWithoutFolderEntry",
                     [] {
                         ZipTestWriter writer;
                         writer.AddFile("a/b/c.txt", "deep", ZipMethod::Stored);
                         return Signed(writer.Build());
                     },
                     {},
                     1,
                     1,
                     true,
                     {{"a/", ""}, {"a/b/", ""}, {"a/b/c.txt", "deep"}},
                     ""});
    // Names that look absolute are installed below the program folder instead of being refused:
    // the leading separators and the drive are dropped.
    cases.push_back({"LeadingBackslashAndDrive",
                     [] {
                         ZipTestWriter writer;
                         writer.AddFile("\\top.txt", "top").AddFile("C:\\drive.txt", "drive");
                         writer.AddFile("//slashes.txt", "slashes");
                         return Signed(writer.Build());
                     },
                     {},
                     3,
                     3,
                     true,
                     {{"drive.txt", "drive"}, {"slashes.txt", "slashes"}, {"top.txt", "top"}},
                     ""});
    // A backslash separates folders on every platform, so Linux also gets a folder bin and not a
    // file with a backslash in its name.
    cases.push_back({"BackslashesAsFolders",
                     [] {
                         ZipTestWriter writer;
                         writer.AddFile("bin\\tool.dll", "tool");
                         return Signed(writer.Build());
                     },
                     {},
                     1,
                     1,
                     true,
                     {{"bin/", ""}, {"bin/tool.dll", "tool"}},
                     ""});
    // ok.txt comes first and is staged, so the progress reaches 1 before the second name fails.
    // The empty folder afterwards shows that the staged file was not left behind.
    for (const char* name : {"../evil.txt", "..\\evil.txt", "sub/../../evil.txt", "C:..\\evil.txt",
                             "sub/.. /evil.txt"}) {
        // The lambda copies the pointer, not the text. That holds because the names are string
        // literals, which outlive the loop.
        cases.push_back({std::string("DotDot ") + name,
                         [name] {
                             ZipTestWriter writer;
                             writer.AddFile("ok.txt", "fine").AddFile(name, "escaped");
                             return Signed(writer.Build());
                         },
                         {},
                         2,
                         1,
                         false,
                         {},
                         "leads out of the program folder"});
    }
    // The new contents are 12 characters and the old ones 28, so writing over the file without
    // cutting it to length would leave 16 old characters at its end.
    cases.push_back({"ExistingFileOverwritten",
                     [] {
                         ZipTestWriter writer;
                         writer.AddFile("app.dat", "new contents");
                         return Signed(writer.Build());
                     },
                     {{"app.dat", "old contents that are longer"}},
                     1,
                     1,
                     true,
                     {{"app.dat", "new contents"}},
                     ""});
    // two.txt exists as a folder with a file in it, which a file cannot replace. one.txt was
    // staged before, and it must not appear in the program folder after the failure.
    cases.push_back({"TargetCannotBeReplaced",
                     [] { return Signed(ThreeFiles().Build()); },
                     {{"two.txt/", ""}, {"two.txt/keep", "kept"}},
                     3,
                     1,
                     false,
                     {{"two.txt/", ""}, {"two.txt/keep", "kept"}},
                     "two.txt"});
    // The wrong checksum shows only once all 200000 bytes have been decoded. By then first.txt is
    // staged, and still neither it nor a changed app.dat may remain.
    cases.push_back({"CrcMismatch",
                     [] {
                         ZipTestEntry entry;
                         entry.name = "app.dat";
                         entry.data = std::string(200000, 'n');
                         entry.crc32 = 0x12345678;
                         return Signed(
                             ZipTestWriter().AddFile("first.txt", "1").Add(entry).Build());
                     },
                     {{"app.dat", "old"}},
                     2,
                     1,
                     false,
                     {{"app.dat", "old"}},
                     "CRC-32 mismatch"});
    // rawData stands in for the compressed bytes. With all bits set, the first three bits announce
    // a final block of the reserved type 3, so decoding fails at the very start.
    cases.push_back({"CorruptDeflateData",
                     [] {
                         ZipTestEntry entry;
                         entry.name = "app.dat";
                         entry.data = "whatever it was";
                         entry.rawData = std::string("\xff\xff\xff\xff\xff\xff\xff\xff", 8);
                         return Signed(ZipTestWriter().Add(entry).Build());
                     },
                     {{"app.dat", "old"}},
                     1,
                     0,
                     false,
                     {{"app.dat", "old"}},
                     "corrupt deflate data"});
    // The stream is valid up to the cut, so the failure is the missing end and not bad data. The
    // noisy text keeps the deflated half long, so much is decoded before the input runs out.
    cases.push_back({"DeflateDataEndsEarly",
                     [] {
                         ZipTestEntry entry;
                         entry.name = "app.dat";
                         entry.data = NoisyText(300000);
                         std::string deflated = testsupport::RawDeflate(entry.data);
                         deflated.resize(deflated.size() / 2);
                         entry.rawData = deflated;
                         return Signed(ZipTestWriter().Add(entry).Build());
                     },
                     {{"app.dat", "old"}},
                     1,
                     0,
                     false,
                     {{"app.dat", "old"}},
                     "ends early"});
    // methodField overrides the method number written to the archive, while the data goes in as
    // stored. The reason must name that number, 12.
    cases.push_back({"UnsupportedMethod",
                     [] {
                         ZipTestEntry entry;
                         entry.name = "app.dat";
                         entry.data = "bzip2, say";
                         entry.method = ZipMethod::Stored;
                         entry.methodField = 12;
                         return Signed(
                             ZipTestWriter().AddFile("first.txt", "1").Add(entry).Build());
                     },
                     {{"app.dat", "old"}},
                     2,
                     1,
                     false,
                     {{"app.dat", "old"}},
                     "compression method 12"});
    // Bit 0 of a ZIP entry's flags marks it as encrypted. The archive itself opens, so the range
    // is shown before the entry is refused.
    cases.push_back({"EncryptedEntry",
                     [] {
                         ZipTestEntry entry;
                         entry.name = "secret.dat";
                         entry.data = "xxxx";
                         entry.flags = 0x0001;
                         return Signed(ZipTestWriter().Add(entry).Build());
                     },
                     {},
                     1,
                     0,
                     false,
                     {},
                     "encrypted"});
    // The signature takes the last 128 characters, so cutting 40 bytes leaves all entries whole.
    // The package is refused all the same, before any range is shown.
    cases.push_back({"TruncatedArchive",
                     [] {
                         std::string package = Signed(ThreeFiles().Build());
                         package.resize(package.size() - 40);
                         return package;
                     },
                     {},
                     -1,
                     0,
                     false,
                     {},
                     "not a ZIP archive"});
    // With nullopt the test writes no file. The window must still go from installing to failed and
    // not stay at the first text.
    cases.push_back({"NoPackage",
                     [] { return std::optional<std::string>(); },
                     {},
                     -1,
                     0,
                     false,
                     {},
                     "no package"});
    // The archive is used as built, without Signed. A good archive alone is not enough, and it is
    // never opened for extraction.
    cases.push_back({"SignatureMissing",
                     [] { return ThreeFiles().Build(); },
                     {},
                     -1,
                     0,
                     false,
                     {},
                     "no signature"});
    // 'g' is no hexadecimal digit and the length stays the same, so this reaches the check of the
    // signature's form and not the one for a missing signature.
    cases.push_back({"SignatureMalformed",
                     [] {
                         std::string package = Signed(ThreeFiles().Build());
                         package.back() = 'g';
                         return package;
                     },
                     {},
                     -1,
                     0,
                     false,
                     {},
                     "malformed"});
    // Here the signature is well formed and fits the contents, and only the key differs, so the
    // verification itself has to fail.
    cases.push_back({"SignedWithAnotherKey",
                     [] { return Signed(ThreeFiles().Build(), StrangerSecretKey()); },
                     {},
                     -1,
                     0,
                     false,
                     {},
                     "does not verify"});
    // Changes the second byte of two.txt's data. The signature is verified before extraction, so
    // the count is -1 and the reason is not a CRC-32 mismatch.
    cases.push_back({"ByteChangedInData",
                     [] {
                         return TamperedAfterSigning(ThreeFiles(), [](const ZipLayout& layout) {
                             return layout.dataOffsets[1] + 1;
                         });
                     },
                     {},
                     -1,
                     0,
                     false,
                     {},
                     "does not verify"});
    // The fixed part of a central directory record is 46 bytes, and the name follows it. A name
    // with one bit changed still reads as a name, so it takes the signature to notice the change.
    cases.push_back({"ByteChangedInCentralDirectory",
                     [] {
                         return TamperedAfterSigning(ThreeFiles(), [](const ZipLayout& layout) {
                             return layout.centralDirectoryOffset + 46;  // first name's byte
                         });
                     },
                     {},
                     -1,
                     0,
                     false,
                     {},
                     "does not verify"});
    // The empty reason matches any text, so this case fixes only that the installation fails
    // before the archive is opened, not which check stops it.
    cases.push_back({"ByteChangedInEndRecord",
                     [] {
                         return TamperedAfterSigning(ThreeFiles(), [](const ZipLayout& layout) {
                             return layout.endRecordOffset + 12;  // central directory size
                         });
                     },
                     {},
                     -1,
                     0,
                     false,
                     {},
                     ""});
    // Odd numbers are stored and even ones deflated, so both methods alternate within one archive
    // while the progress moves by one for each entry.
    cases.push_back(
        {"FiveEntries",
         [] {
             ZipTestWriter writer;
             for (int i = 1; i <= 5; ++i) {
                 writer.AddFile("file" + std::to_string(i), std::to_string(i),
                                i % 2 ? ZipMethod::Stored : ZipMethod::Deflated);
             }
             return Signed(writer.Build());
         },
         {},
         5,
         5,
         true,
         {{"file1", "1"}, {"file2", "2"}, {"file3", "3"}, {"file4", "4"}, {"file5", "5"}},
         ""});
    // The sizes and checksum follow the data here, and the ZIP format leaves the descriptor's
    // signature optional. One entry has it and one lacks it, so the reader has to cope with both
    // forms.
    cases.push_back({"DataDescriptorsWithAndWithoutSignature",
                     [] {
                         ZipTestEntry signedForm;
                         signedForm.name = "a.txt";
                         signedForm.data = std::string(70000, 'a');
                         signedForm.dataDescriptor = true;
                         // The copy takes over the data and the descriptor flag, so name, method
                         // and descriptor signature are the only differences between the two
                         // entries.
                         ZipTestEntry bareForm = signedForm;
                         bareForm.name = "b.txt";
                         bareForm.method = ZipMethod::Stored;
                         bareForm.descriptorSignature = false;
                         return Signed(ZipTestWriter().Add(signedForm).Add(bareForm).Build());
                     },
                     {},
                     2,
                     2,
                     true,
                     {{"a.txt", std::string(70000, 'a')}, {"b.txt", std::string(70000, 'a')}},
                     ""});
    // Sizes of exactly one and two times 65535 leave no shorter last block to mark the end, and
    // empty entries have no block of data at all. Both methods are covered for each kind.
    cases.push_back({"BlockSizedEntries",
                     [] {
                         ZipTestWriter writer;
                         writer.AddFile("exact", std::string(65535 * 2, 'e'));
                         writer.AddFile("exact-stored", std::string(65535, 's'), ZipMethod::Stored);
                         writer.AddFile("empty", "");
                         writer.AddFile("empty-stored", "", ZipMethod::Stored);
                         return Signed(writer.Build());
                     },
                     {},
                     4,
                     4,
                     true,
                     {{"empty", ""},
                      {"empty-stored", ""},
                      {"exact", std::string(65535 * 2, 'e')},
                      {"exact-stored", std::string(65535, 's')}},
                     ""});
    // Host system 3 is Unix, and the upper 16 bits of the external attributes hold the file mode,
    // here that of a symbolic link. No link may be created: the link's target becomes the contents
    // of an ordinary file.
    cases.push_back({"SymbolicLinkEntryBecomesAFile",
                     [] {
                         ZipTestEntry link;
                         link.name = "link";
                         link.data = "/etc/passwd";
                         link.method = ZipMethod::Stored;
                         link.hostSystem = 3;
                         link.externalAttributes = 0120777u << 16;
                         return Signed(ZipTestWriter().Add(link).Build());
                     },
                     {},
                     1,
                     1,
                     true,
                     {{"link", "/etc/passwd"}},
                     ""});
    // The declared size is 4294967280 bytes, but a thousand equal letters deflate to a handful of
    // bytes. Deflate expands at most about 1032 times, so the two cannot belong together and the
    // entry is refused.
    cases.push_back({"DeclaredSizeTooLargeForItsData",
                     [] {
                         ZipTestEntry bomb;
                         bomb.name = "bomb";
                         bomb.data = std::string(1000, 'b');
                         bomb.uncompressedSize = 0xFFFFFFF0u;
                         return Signed(ZipTestWriter().Add(bomb).Build());
                     },
                     {{"bomb", "old"}},
                     1,
                     0,
                     false,
                     {{"bomb", "old"}},
                     "impossible"});
    return cases;
}

// The record's name in the program folder. The test body looks for it in a case's expected files
// before adding the default record.
constexpr const char* kRecord = "Arvendel.release";
// An ordinary constant instead of conditional compilation, so the expectations for both platforms
// are compiled everywhere.
constexpr bool kWindows = kPathSeparator == '\\';

// The package of the release cases: one file, signed as `release`.
std::function<std::optional<std::string>()> AppPackage(ReleaseNumber release,
                                                       std::string extraEntry = "") {
    // Both arguments are captured by copy, because the function runs long after the table that
    // made it is finished.
    return [release, extraEntry] {
        ZipTestWriter writer;
        writer.AddFile("app.dat", "new");
        // A trailing slash asks for a folder entry, which counts as an entry like a file. As a
        // file the extra entry holds text shaped like a record, so it would show in the comparison
        // if it ever took the record's place.
        if (!extraEntry.empty()) {
            if (extraEntry.ends_with('/')) {
                writer.AddDirectory(extraEntry);
            } else {
                writer.AddFile(extraEntry, "9.9.9.9\n");
            }
        }
        return Signed(writer.Build(), PublisherSecretKey(), release);
    };
}

// The release record against the package's release: each case a program
// folder with app.dat "old" and a record or none, and a package that brings
// app.dat "new".
std::vector<InstallCase> ReleaseCases() {
    const Files old{{"app.dat", "old"}};
    // The files are taken by value, so the constants old and installed stay unchanged and can be
    // used for every case.
    const auto with = [](Files files, const std::string& record) {
        files[kRecord] = record;
        return files;
    };
    const Files installed{{"app.dat", "new"}};
    std::vector<InstallCase> cases;
    // Without a record there is nothing to compare with, so the package installs and the record is
    // written for the first time.
    cases.push_back({"NoRecord", AppPackage({{1, 2, 0, 0}}), old, 1, 1, true,
                     with(installed, "1.2.0.0\n"), ""});
    // The third part decides, 4 against 3, before the fourth is looked at, where the package has
    // the smaller number.
    cases.push_back({"Newer", AppPackage({{1, 2, 4, 0}}), with(old, "1.2.3.4\n"), 1, 1, true,
                     with(installed, "1.2.4.0\n"), ""});
    cases.push_back({"NewerAsNumbersNotAsText", AppPackage({{1, 10, 0, 0}}), with(old, "1.9.0.0\n"),
                     1, 1, true, with(installed, "1.10.0.0\n"), ""});
    // An equal release is not refused: the files are written again and the package is used up like
    // any other.
    cases.push_back({"EqualIsARepair", AppPackage({{1, 2, 3, 4}}), with(old, "1.2.3.4\n"), 1, 1,
                     true, with(installed, "1.2.3.4\n"), ""});
    for (const auto& [name, release, record] :
         std::vector<std::tuple<std::string, ReleaseNumber, std::string>>{
             {"OlderByTheLastPart", {{1, 2, 3, 3}}, "1.2.3.4\n"},
             {"OlderByTheFirstPart", {{1, 65535, 65535, 65535}}, "2.0.0.0\n"},
             {"OlderThanAShortRecordWithCrLf", {{2, 0, 9, 0}}, "2.1\r\n"}}) {
        cases.push_back({name, AppPackage(release), with(old, record), -1, 0, false,
                         with(old, record), "older than the installed", true});
    }
    for (const std::string& damaged :
         {std::string(), std::string("garbage\n"), std::string("1.2.3.4.5\n"),
          std::string("2.0.0.0\n\n"), std::string(200, '9')}) {
        cases.push_back({"DamagedRecordCountsAsNone", AppPackage({{1, 0, 0, 0}}),
                         with(old, damaged), 1, 1, true, with(installed, "1.0.0.0\n"), ""});
    }
    for (const std::optional<std::string>& record :
         {std::optional<std::string>(), std::optional<std::string>("1.0.0.0\n")}) {
        cases.push_back({"ReleaseChangedAfterSigning",
                         [] {
                             std::string package = *AppPackage({{1, 0, 0, 0}})();
                             const std::size_t at = package.size() - 128 - 1 - 7;
                             package.replace(at, 7, "9.0.0.0");
                             return package;
                         },
                         record ? with(old, *record) : old, -1, 0, false,
                         record ? with(old, *record) : old, "does not verify"});
    }
    // These names all come down to the record's own path, or need it as a folder. The package is
    // newer than the record and would otherwise install, so the refusal comes from the name alone,
    // before the archive is opened.
    for (const std::string entry :
         {"Arvendel.release", "./Arvendel.release", "\\Arvendel.release", "C:Arvendel.release",
          "Arvendel.release/", "Arvendel.release/inside.txt"}) {
        cases.push_back({"EntryNamedLikeTheRecord " + entry, AppPackage({{2, 0, 0, 0}}, entry),
                         with(old, "1.0.0.0\n"), -1, 0, false, with(old, "1.0.0.0\n"),
                         "damaged package"});
    }
    // The same file on Windows, other files on Linux.
    for (const std::string entry :
         {"ARVENDEL.RELEASE", "arvendel.Release", "Arvendel.release.", "Arvendel.release . ",
          "Arvendel.release::$DATA", "arvendel.release:more"}) {
        // Windows ignores case and trailing dots and spaces, and a colon after the name addresses
        // a stream of the same file, so each of these would reach the record there.
        if (kWindows) {
            cases.push_back({"EntryNamedLikeTheRecord " + entry, AppPackage({{2, 0, 0, 0}}, entry),
                             old, -1, 0, false, old, "damaged package"});
        } else {
            // Elsewhere these are ordinary names, so the file is installed beside the record, and
            // the record still shows the package's release.
            Files both = with(installed, "2.0.0.0\n");
            both[entry] = "9.9.9.9\n";
            cases.push_back({"EntryNamedLikeTheRecord " + entry, AppPackage({{2, 0, 0, 0}}, entry),
                             old, 2, 2, true, both, ""});
        }
    }
    // Checked before the entries: an older package goes, whatever it holds.
    cases.push_back({"OlderWithAnEntryNamedLikeTheRecord",
                     AppPackage({{1, 0, 0, 0}}, "Arvendel.release"), with(old, "2.0.0.0\n"), -1, 0,
                     false, with(old, "2.0.0.0\n"), "older than the installed", true});
    // Staged after the last entry: a record that cannot be replaced fails the
    // installation there, with nothing changed and the package kept.
    cases.push_back({"RecordCannotBeWritten",
                     AppPackage({{1, 0, 0, 0}}),
                     {{"app.dat", "old"}, {"Arvendel.release/", ""}, {"Arvendel.release/x", "x"}},
                     1,
                     1,
                     false,
                     {{"app.dat", "old"}, {"Arvendel.release/", ""}, {"Arvendel.release/x", "x"}},
                     "Arvendel.release"});
    return cases;
}

// The entry list: an entry of exactly its name is neither installed nor
// refused, whatever it holds (this path installs what the whole package's
// signature covers); any other entry that takes its name is refused; a file
// of that name that an older Update installed goes with the commit.
std::vector<InstallCase> ListCases() {
    // A string of its own, since the name is joined with folder suffixes, used as a map key and
    // copied into a lambda below.
    const std::string list(kEntryListName);
    const Files withListFile{{list, "a list an older Update installed"}, {"one.txt", "old"}};
    std::vector<InstallCase> cases;
    // Four entries are the three files and the list. The list takes part in the range and the
    // progress, although no file of its name appears afterwards.
    cases.push_back({"PackageWithItsList", [] { return SignedWithList(ThreeFiles().Build()); },
                     {}, 4, 4, true, kThreeFiles, ""});
    // The old list file goes even though the package has an entry of that name, and one.txt is
    // replaced in the same installation.
    cases.push_back({"ListFileOfAnOlderUpdateGoes",
                     [] { return SignedWithList(ThreeFiles().Build()); }, withListFile, 4, 4, true,
                     kThreeFiles, ""});
    // The removal does not depend on the package bringing a list: here there are three entries and
    // the old file goes as well.
    cases.push_back({"ListFileGoesWithAPackageWithoutList",
                     [] { return Signed(ThreeFiles().Build()); }, withListFile, 3, 3, true,
                     kThreeFiles, ""});
    // Only a file of the list's name is removed. A folder of that name stays with its contents,
    // and it does not make the installation fail either.
    Files withListFolder = kThreeFiles;
    withListFolder[list + "/"] = "";
    withListFolder[list + "/x"] = "x";
    cases.push_back({"FolderOfTheListsNameStays",
                     [] { return SignedWithList(ThreeFiles().Build()); },
                     {{list + "/", ""}, {list + "/x", "x"}}, 4, 4, true, withListFolder, ""});
    // The entry is added by hand and the package signed with plain Signed, so its text does not
    // describe the files. The installation succeeds all the same, and the entry is left out of the
    // folder.
    cases.push_back({"UnreadListIsNotChecked",
                     [list] {
                         ZipTestWriter writer = ThreeFiles();
                         writer.AddFile(list, "not a list at all", ZipMethod::Stored);
                         return Signed(writer.Build());
                     },
                     {}, 4, 4, true, kThreeFiles, ""});
    // Only the exact name is let through. Spellings that lead to the same path, a folder of that
    // name and a file inside such a folder are refused before opening, and one.txt keeps its old
    // contents.
    for (const std::string entry :
         {"./Arvendel.entries", "\\Arvendel.entries", "Arvendel.entries/",
          "Arvendel.entries/inside.txt"}) {
        cases.push_back({"EntryNamedLikeTheList " + entry,
                         [entry] {
                             ZipTestWriter writer = ThreeFiles();
                             if (entry.ends_with('/')) {
                                 writer.AddDirectory(entry);
                             } else {
                                 writer.AddFile(entry, "x");
                             }
                             return SignedWithList(writer.Build());
                         },
                         {{"one.txt", "old"}}, -1, 0, false, {{"one.txt", "old"}},
                         "takes the name of the entry list"});
    }
    // The same file on Windows, another file on Linux.
    Files both = kThreeFiles;
    both["ARVENDEL.ENTRIES"] = "x";
    // On Linux the five entries are the three files, this one and the list, and the file in
    // capitals is installed. On Windows the name is the list's own, so nothing is installed.
    cases.push_back({"EntryNamedLikeTheList ARVENDEL.ENTRIES",
                     [] {
                         ZipTestWriter writer = ThreeFiles();
                         writer.AddFile("ARVENDEL.ENTRIES", "x");
                         return SignedWithList(writer.Build());
                     },
                     {}, kWindows ? -1 : 5, kWindows ? 0 : 5, !kWindows,
                     kWindows ? Files{} : both, kWindows ? "takes the name of the entry list" : ""});
    return cases;
}

class InstallPackageTest : public testing::TestWithParam<InstallCase> {};

// Sets up a program folder and a package beside it, runs one installation, and then compares four
// things: the result with its reason, the window operations, the program folder, and everything
// outside it.
TEST_P(InstallPackageTest, ShowsInstallsAndKeepsOrDeletesThePackage) {
    const InstallCase& testCase = GetParam();
    ScratchFolder root;
    const auto program = root.path() / "program";
    const auto temporary = root.path() / "temp";
    std::filesystem::create_directories(program);
    std::filesystem::create_directories(temporary);
    // The map is sorted, so "two.txt/" comes before "two.txt/keep" and a folder exists by the time
    // a file is written into it.
    for (const auto& [path, contents] : testCase.before) {
        if (path.ends_with('/')) {
            std::filesystem::create_directories(program / path);
        } else {
            WriteBytes(program / path, contents);
        }
    }
    const auto packagePath = temporary / "Arvendel.zip";
    // Built once and kept, because the bytes are needed again below to check that a failed
    // installation left the package unchanged.
    const std::optional<std::string> package = testCase.package();
    if (package) {
        WriteBytes(packagePath, *package);
    }

    window::WindowRecorder recorder;
    UpdateJob job;
    job.progressBar = &recorder.progressBar();
    job.statusBar = &recorder.statusBar();
    job.statusText = &recorder.statusText();
    job.dialogWindow = &recorder.finishNotice();
    job.packagePath = packagePath.string();
    job.programFolder = program.string() + kPathSeparator;

    std::string reason;
    EXPECT_EQ(InstallPackage(&job, PublisherKeyHex(), &reason), testCase.success) << reason;
    // Successful cases have an empty expected reason, which every text contains, so this line
    // constrains only the cases that name one.
    EXPECT_THAT(reason, testing::HasSubstr(testCase.reason));
    EXPECT_EQ(recorder.Operations(),
              ExpectedOperations(testCase.entryCount, testCase.extracted, testCase.success));
    // A copy, because the parameter is constant. The default record is added only after a success
    // and only if the case names none, so the release cases keep their own.
    Files after = testCase.after;
    if (testCase.success && !after.contains(kRecord)) {
        after[kRecord] = FormatRelease(kTestRelease) + "\n";
    }
    EXPECT_EQ(ProgramFiles(program), after);
    // Nothing beside the program folder and the package, and the package
    // exactly as it was unless the installation succeeded or refused it for
    // good.
    Files outside = Snapshot(root.path());
    // The contents of the program folder were compared above, so only the folder itself stays in
    // the list. The prefix includes the slash, so anything left beside the folder under a similar
    // name still fails the comparison.
    std::erase_if(outside, [](const auto& item) {
        return item.first.starts_with("program/") && item.first != "program/";
    });
    Files expectedOutside{{"program/", ""}, {"temp/", ""}};
    // The package must remain, byte for byte, after a failure that a later attempt could get past.
    // A success uses it up, and so does the refusal of an older release.
    if (package && !testCase.success && !testCase.packageDeleted) {
        expectedOutside["temp/Arvendel.zip"] = *package;
    }
    EXPECT_EQ(outside, expectedOutside);
}

// GoogleTest wants names of letters, digits and underscores, each unique within its suite. "DotDot
// ../evil.txt" and its backslash form both turn into "DotDot____evil_txt", and only the index, 5
// or 6, tells them apart.
std::string CaseName(const testing::TestParamInfo<InstallCase>& info) {
    std::string name;
    for (char c : info.param.name) {
        // The cast is needed because isalnum is undefined for negative values, which a plain char
        // can have.
        name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    }
    return name + "_" + std::to_string(info.index);
}

// Each table has its own prefix, so equal indexes in two tables do not clash. The tables are built
// during registration, the packages inside them only when a test runs.
INSTANTIATE_TEST_SUITE_P(Cases, InstallPackageTest, testing::ValuesIn(Cases()), CaseName);
INSTANTIATE_TEST_SUITE_P(ReleaseCases, InstallPackageTest, testing::ValuesIn(ReleaseCases()),
                         CaseName);
INSTANTIATE_TEST_SUITE_P(ListCases, InstallPackageTest, testing::ValuesIn(ListCases()), CaseName);

// The job's window members are never set, and the reason argument is left out too. The
// installation must still succeed and put the file in place.
TEST(InstallPackageWindowTest, NullControlsAreLeftAlone) {
    ScratchFolder root;
    const auto packagePath = root.path() / "Arvendel.zip";
    WriteBytes(packagePath, Signed(ZipTestWriter().AddFile("a", "b").Build()));
    UpdateJob job;
    job.packagePath = packagePath.string();
    job.programFolder = root.path().string() + kPathSeparator;
    EXPECT_TRUE(InstallPackage(&job, PublisherKeyHex()));
    EXPECT_EQ(ReadBytes(root.path() / "a"), "b");
}

// The keys are empty, one byte short, one byte long, and of the right length but with characters
// that are not hexadecimal. The one package serves all four rounds, so each failure also has to
// leave it there: otherwise the next reason would not be about the key.
TEST(InstallPackageKeyTest, MalformedKeyFailsBeforeAnythingIsExtracted) {
    ScratchFolder root;
    const auto packagePath = root.path() / "Arvendel.zip";
    WriteBytes(packagePath, Signed(ZipTestWriter().AddFile("a", "b").Build()));
    for (const std::string& key : {std::string(), PublisherKeyHex().substr(2),
                                   PublisherKeyHex() + "00", "zz" + PublisherKeyHex().substr(2)}) {
        UpdateJob job;
        job.packagePath = packagePath.string();
        job.programFolder = root.path().string() + kPathSeparator;
        std::string reason;
        EXPECT_FALSE(InstallPackage(&job, key, &reason));
        EXPECT_THAT(reason, testing::HasSubstr("package key")) << key;
        EXPECT_FALSE(std::filesystem::exists(root.path() / "a"));
    }
}

}  // namespace
}  // namespace arvendel::sequence::tests
