// The delta driver over a fake server and a fake entry list: what is fetched,
// what the folder and the record hold after each case, and when the whole
// download takes over.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "delta_update.h"
#include "download_url.h"
#include "hex_text.h"
#include "http_package_fetcher.h"
#include "http_test_server.h"
#include "ranged_body.h"
#include "run_update.h"
#include "package_error.h"
#include "test_packages.h"
#include "window_recorder.h"
#include "zip_test_writer.h"

namespace arvendel::sequence::tests {
namespace {

using Files = std::map<std::string, std::string>;

constexpr const char* kListName = "test.list";

std::string Hex(const Sha256Digest& digest) {
    return FormatHex(digest);
}

Sha256Digest DigestOf(const std::string& data) {
    Sha256 digest;
    digest.Add(data.data(), data.size());
    return digest.Finish();
}

// Bytes that do not compress, different for each seed.
std::string Noise(std::size_t size, unsigned seed) {
    std::string bytes(size, '\0');
    // A small generator on 32 bits, where overflow simply wraps. Seed 0 starts at state 1, steps
    // to 1015568748 and yields its top byte, 60. The same size and seed give the same bytes, so
    // tests call Noise again instead of keeping the data; a shorter result is the beginning of a
    // longer one with the same seed.
    std::uint32_t state = seed * 2654435761u + 1;
    for (char& byte : bytes) {
        state = state * 1664525u + 1013904223u;
        byte = static_cast<char>(state >> 24);
    }
    return bytes;
}

// The test list: "release R", then "F size sha256 name" or "D name" lines,
// then "check" and the SHA-256 of all before it, standing in for a signature.
std::string ListText(const ReleaseNumber& release, const Files& files) {
    std::string text = "release " + FormatRelease(release) + "\n";
    // The map hands out names in byte order, so the list has a fixed order: "Arvendel.exe" comes
    // before "bin/". A file becomes a line such as "F 40000 <digest> bin/file0.dat", a folder just
    // "D bin/".
    for (const auto& [name, data] : files) {
        text += name.ends_with('/') ? "D " + name + "\n"
                                    : "F " + std::to_string(data.size()) + " " +
                                          Hex(DigestOf(data)) + " " + name + "\n";
    }
    // The digest covers the text up to and including the line break before "check". CheckList cuts
    // at the same place, so the two must change together.
    return text + "check " + Hex(DigestOf(text)) + "\n";
}

// Reads the lists that ListText writes. FindList says which entry is the list, or that there is
// none, in which case the driver leaves the update to the whole download; CheckList then verifies
// the text before it parses a line of it, and throws PackageError on a mismatch.
class TestListReader : public EntryListReader {
  public:
    std::optional<std::size_t> FindList(const ZipArchive& archive) override {
        for (std::size_t index = 0; index < archive.EntryCount(); ++index) {
            if (archive.Entry(index).name == kListName) {
                return index;
            }
        }
        return std::nullopt;
    }
    std::optional<EntryList> CheckList(ByteSource&, ZipArchive& archive, std::size_t index,
                                       std::string_view /*packageKey*/) override {
        std::string text(archive.Entry(index).uncompressedSize + 1, '\0');
        // The buffer has one byte more than the entry's stated size, and the text is then cut to
        // what ReadBlock returned, so no filler zeros reach the digest.
        text.resize(archive.OpenEntryData(index)->ReadBlock(text.data(), text.size()));
        const std::size_t check = text.rfind("check ");
        // The 6 skips "check " and the 64 are the hex digits of a 32-byte digest. The test for
        // npos must come first, as the positions after it are computed from `check`.
        if (check == std::string::npos ||
            text.substr(check + 6, 64) != Hex(DigestOf(text.substr(0, check)))) {
            throw PackageError("the entry list's signature does not verify");
        }
        EntryList list;
        std::istringstream lines(text.substr(0, check));
        std::string word;
        lines >> word;
        std::string release;
        lines >> release;
        // From here on the text has passed its digest and is taken as well formed, so the parsed
        // values are used without a further test. A list made by hand for a test must therefore
        // keep to ListText's format.
        list.release = *ParseRelease(release);
        while (lines >> word) {
            ListedEntry entry;
            if (word == "F") {
                std::string digest;
                lines >> entry.size >> digest;
                const auto bytes = ParseHex(digest, 32);
                std::copy(bytes->begin(), bytes->end(), entry.digest.begin());
            } else {
                entry.folder = true;
            }
            // Reading with >> stops at white space, so names in these test packages must not
            // contain any.
            lines >> entry.name;
            entry.externalAttributes = entry.folder ? 0x10 : 0x20;
            list.entries.push_back(entry);
        }
        return list;
    }
};

// The list first, then every file; `raw` replaces the stored data of an
// entry (a tampered entry whose CRC still agrees).
std::string BuildPackage(const Files& files, const ReleaseNumber& release, bool withList = true,
                         const std::string& listText = {}, const Files& raw = {}) {
    // Builds a signed package in the layout the span tests count on: the list is the first entry
    // and so lies farthest from the end that is fetched first. Leaving out `listText` gives the
    // list that matches `files`; passing another one, or `raw`, makes a package whose signed list
    // and contents disagree.
    testsupport::ZipTestWriter writer;
    if (withList) {
        writer.AddFile(kListName, listText.empty() ? ListText(release, files) : listText,
                       testsupport::ZipMethod::Stored);
    }
    for (const auto& [name, data] : files) {
        if (name.ends_with('/')) {
            writer.AddDirectory(name);
            continue;
        }
        const auto tampered = raw.find(name);
        testsupport::ZipTestEntry entry;
        entry.name = name;
        // The writer is given the replaced bytes as the entry's data, while the list was made from
        // `files`. Archive and CRC-32 agree with each other, and only the list's digest disagrees.
        entry.data = tampered != raw.end() ? tampered->second : data;
        entry.method = testsupport::ZipMethod::Stored;
        writer.Add(entry);
    }
    return Signed(writer.Build(), PublisherSecretKey(), release);
}

// A server over one package: ranges answered exactly, or not at all, and
// every span asked for recorded.
class FakeFetcher : public PackageFetcher {
  public:
    FakeFetcher(std::string package, std::string packagePath)
        : package_(std::move(package)), packagePath_(std::move(packagePath)) {}

    bool servesRanges = true;
    // The package is replaced on the server after this many span requests.
    std::optional<std::size_t> replacedAfter;
    std::string replacement;
    // The span request of this number breaks off.
    std::optional<std::size_t> failsAt;

    // Only spans answered with bytes are recorded, in the order asked for. `requests` also counts
    // those that broke off or were answered with a whole package, so the two can differ.
    std::vector<ByteSpan> spans;
    std::uint64_t bytesSent = 0;
    std::size_t requests = 0;

    FetchAnswer FetchEnd(std::uint64_t length) override {
        ++requests;
        if (!servesRanges) {
            return Whole(package_);
        }
        // A package shorter than the wanted end is sent from its first byte: for 1000 bytes the
        // span is 0 to 1000, whatever larger length was asked for.
        const std::uint64_t size = std::min<std::uint64_t>(length, package_.size());
        spans.push_back({package_.size() - size, package_.size()});
        return Bytes(package_.substr(package_.size() - size));
    }

    FetchAnswer FetchSpan(const ByteSpan& span, std::uint64_t, std::uint64_t) override {
        ++requests;
        // The number is how many spans were served before, with the end as number 0. The list is
        // then number 1 and the changed entries start at 2, so failsAt = 3 breaks off the second
        // changed entry, and replacedAfter = 1 still serves the list but answers the first entry
        // with the replacement.
        const std::size_t number = spans.size();
        if (failsAt && number == *failsAt) {
            return FetchAnswer{};
        }
        if (replacedAfter && number > *replacedAfter) {
            return Whole(replacement);
        }
        spans.push_back(span);
        return Bytes(package_.substr(span.first, span.Length()));
    }

  private:
    FetchAnswer Bytes(std::string bytes) {
        // The size has to be taken before the bytes are moved into the answer. packageSize is that
        // of the whole package, not of the part sent.
        bytesSent += bytes.size();
        FetchAnswer answer;
        answer.kind = FetchAnswer::Kind::Bytes;
        answer.packageSize = package_.size();
        answer.bytes = std::move(bytes);
        return answer;
    }
    FetchAnswer Whole(const std::string& package) {
        bytesSent += package.size();
        // An answer with the whole package leaves it in the package file, as a real download
        // would. Tests can therefore check that file to see what was received.
        WriteBytes(packagePath_, package);
        FetchAnswer answer;
        answer.kind = FetchAnswer::Kind::WholePackage;
        answer.packageSize = package.size();
        return answer;
    }

    std::string package_;
    std::string packagePath_;
};

// Holds a program folder, a temporary folder and the recorder that stands in for the window, and
// ties them together in the job and the environment. Run does not touch the temporary folder
// beforehand, so a second run in one test meets whatever the first one kept there.
class DeltaUpdateTest : public testing::Test {
  protected:
    DeltaUpdateTest() {
        std::filesystem::create_directories(program());
        std::filesystem::create_directories(temporary());
        job_.progressBar = &recorder_.progressBar();
        job_.statusBar = &recorder_.statusBar();
        job_.statusText = &recorder_.statusText();
        job_.programFolder = program().string() + kPathSeparator;
        environment_.packageKey = PublisherKeyHex();
        environment_.temporaryFolder = temporary().string() + kPathSeparator;
    }

    std::filesystem::path program() const { return root_.path() / "program"; }
    std::filesystem::path temporary() const { return root_.path() / "temp"; }
    std::string packagePath() const { return (temporary() / "Arvendel.zip").string(); }

    // The program folder holding `files` and the record of `release`.
    void Install(const Files& files, const std::string& record = "1.0.0.0\n") {
        // The folder is emptied first, so a test may call this once per case and start from
        // exactly `files` and the record each time.
        std::filesystem::remove_all(program());
        std::filesystem::create_directories(program());
        for (const auto& [name, data] : files) {
            const std::filesystem::path path = program() / name;
            if (name.ends_with('/')) {
                std::filesystem::create_directories(path);
                continue;
            }
            // The map may hold a file without an entry for its folder, so the parents are made
            // here.
            std::filesystem::create_directories(path.parent_path());
            WriteBytes(path, data);
        }
        WriteBytes(program() / "Arvendel.release", record);
    }

    // A new reader each time, but the same job and environment. What one run hands on to the next
    // can thus only lie in the folders, the job or the recorder.
    DeltaOutcome Run(FakeFetcher& fetcher) {
        TestListReader reader;
        return RunDeltaUpdate(&job_, environment_, fetcher, reader);
    }

    ScratchFolder root_;
    window::WindowRecorder recorder_;
    UpdateJob job_;
    UpdateEnvironment environment_;
};

// Six files of 40,000 bytes and a folder: all but the last two lie before
// the end that the first request fetches.
Files Release1() {
    Files files;
    for (unsigned i = 0; i < 5; ++i) {
        // Seeds 0 to 4, and 9 for the program below. Tests that change a file use other seeds, so
        // the changed contents differ from each of these.
        files["bin/file" + std::to_string(i) + ".dat"] = Noise(40000, i);
    }
    files["bin/"] = "";
    files["Arvendel.exe"] = Noise(40000, 9);
    return files;
}

// The span of entry `name` in `package` (local header to the next one).
ByteSpan SpanOf(const std::string& package, const std::string& name) {
    MemorySource source(package);
    const EndRecord endRecord = FindEndRecord(source);
    const ZipArchive archive(source, endRecord);
    std::vector<std::uint64_t> offsets;
    std::size_t wanted = 0;
    for (std::size_t index = 0; index < archive.EntryCount(); ++index) {
        offsets.push_back(archive.Entry(index).localHeaderOffset);
        if (archive.Entry(index).name == name) {
            wanted = index;
        }
    }
    // An entry ends where the next local header begins, and the last one at the central directory,
    // which is why that offset is passed too. The name must be in the package: for an unknown one
    // `wanted` stays 0 and the first entry's span comes back.
    return EntrySpans(offsets, endRecord.centralDirectoryOffset)[wanted];
}

struct DeltaCase {
    std::string name;
    Files newFiles;
    ReleaseNumber release;
    DeltaEnd end;
    // The entries whose spans are fetched after the end and the list.
    std::vector<std::string> fetched;
    Files after;
    std::string recordAfter;
    std::string failure;
};

// Runs the driver on a fresh folder for each case and compares three things with what the case
// expects: how it ended, what the folder holds, and exactly which spans were asked for in which
// order.
TEST_F(DeltaUpdateTest, FetchesOnlyWhatDiffersAndCommitsItWithTheRelease) {
    const ReleaseNumber newer{{1, 0, 0, 1}};
    const auto withRecord = [](Files files, const std::string& record) {
        files["Arvendel.release"] = record;
        return files;
    };
    Files changed = Release1();
    changed["bin/file1.dat"] = Noise(30000, 100);
    Files added = Release1();
    added["a/new.dat"] = Noise(20000, 101);
    // The folder the new file needs.
    Files addedAfter = withRecord(added, "1.0.0.1\n");
    // ProgramFiles reports folders as well, so the folder made for a/new.dat belongs to the
    // expected state although the package has no entry for it.
    addedAfter["a/"] = "";
    Files removed = Release1();
    removed.erase("bin/file2.dat");
    Files allChanged = Release1();
    unsigned seed = 200;
    for (auto& [name, data] : allChanged) {
        if (!name.ends_with('/')) {
            // Seeds 201 to 206 give each file new contents. With nothing left to save, the driver
            // is expected to stop after the list, fetch no entry and leave the old folder as it
            // is.
            data = Noise(40000, ++seed);
        }
    }
    const std::vector<DeltaCase> cases{
        {"OneChanged", changed, newer, DeltaEnd::Installed, {"bin/file1.dat"},
         withRecord(changed, "1.0.0.1\n"), "", ""},
        {"OneAdded", added, newer, DeltaEnd::Installed, {"a/new.dat"},
         addedAfter, "", ""},
        // The installed file stays, as with the whole package.
        {"OneRemoved", removed, newer, DeltaEnd::Installed, {},
         withRecord(Release1(), "1.0.0.1\n"), "", ""},
        {"NothingChanged", Release1(), newer, DeltaEnd::Installed, {},
         withRecord(Release1(), "1.0.0.1\n"), "", ""},
        {"EveryFileChanged", allChanged, newer, DeltaEnd::WholeDownload, {},
         withRecord(Release1(), "1.0.0.0\n"), "", ""},
        {"LowerRelease", changed, {{0, 9, 0, 0}}, DeltaEnd::Failed, {},
         withRecord(Release1(), "1.0.0.0\n"), "older-release 0.9.0.0 1.0.0.0", ""},
    };
    for (const DeltaCase& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        Install(Release1());
        // Entries kept from one case would be reused in the next and drop out of its list of
        // spans, so the temporary folder starts empty.
        std::filesystem::remove_all(temporary());
        std::filesystem::create_directories(temporary());
        recorder_.Clear();
        const std::string package = BuildPackage(testCase.newFiles, testCase.release);
        FakeFetcher fetcher(package, packagePath());

        const DeltaOutcome outcome = Run(fetcher);

        EXPECT_EQ(outcome.end, testCase.end) << outcome.note << outcome.reason.detail;
        EXPECT_EQ(ProgramFiles(program()), testCase.after);
        // The end, the list when it lies before it, then the changed entries.
        std::vector<ByteSpan> expected{
            {package.size() - std::min<std::uint64_t>(kEndFetchSize, package.size()),
             package.size()},
            SpanOf(package, kListName)};
        for (const std::string& name : testCase.fetched) {
            // The order counts, since the spans are compared as a list: `fetched` has to name the
            // entries in the order the driver asks for them.
            expected.push_back(SpanOf(package, name));
        }
        EXPECT_EQ(fetcher.spans, expected);
        std::uint64_t bytes = 0;
        for (const ByteSpan& span : expected) {
            bytes += span.Length();
        }
        EXPECT_EQ(fetcher.bytesSent, bytes);
        EXPECT_EQ(outcome.bytesFetched, bytes);
        if (!testCase.failure.empty()) {
            EXPECT_THAT(recorder_.Operations(),
                        testing::Contains("text install-failed"));
            EXPECT_EQ(outcome.reason.cause, window::FailureCause::OlderRelease);
            EXPECT_EQ(outcome.reason.release + " " + outcome.reason.installed, "0.9.0.0 1.0.0.0");
        }
        // Nothing fetched is left behind after an installation.
        if (testCase.end == DeltaEnd::Installed) {
            EXPECT_FALSE(std::filesystem::exists(temporary() / kFetchedEntriesName));
        }
        // Also holds when the outcome is WholeDownload: the driver then only reports that the
        // whole package is needed and does not fetch it itself.
        EXPECT_FALSE(std::filesystem::exists(packagePath()));
    }
}

TEST_F(DeltaUpdateTest, AServerWithoutRangesSendsTheWholeDownloadAtOnce) {
    Install(Release1());
    Files changed = Release1();
    changed["bin/file1.dat"] = Noise(30000, 100);
    const std::string package = BuildPackage(changed, {{1, 0, 0, 1}});
    FakeFetcher fetcher(package, packagePath());
    fetcher.servesRanges = false;

    const DeltaOutcome outcome = Run(fetcher);

    EXPECT_EQ(outcome.end, DeltaEnd::Downloaded);
    // One request is enough: the answer to it was already the whole package, which is kept in the
    // package file. The program folder stays old here, because installing that file is not done by
    // the driver.
    EXPECT_EQ(fetcher.requests, 1u);
    EXPECT_EQ(fetcher.bytesSent, package.size());
    EXPECT_EQ(ReadBytes(packagePath()), package);
    Files unchanged = Release1();
    unchanged["Arvendel.release"] = "1.0.0.0\n";
    EXPECT_EQ(ProgramFiles(program()), unchanged);
}

TEST_F(DeltaUpdateTest, APackageWithoutAListIsFetchedWhole) {
    Install(Release1());
    FakeFetcher fetcher(BuildPackage(Release1(), {{1, 0, 0, 1}}, false), packagePath());
    const DeltaOutcome outcome = Run(fetcher);
    EXPECT_EQ(outcome.end, DeltaEnd::WholeDownload);
    // The end of the package is enough to see that no entry is a list, so the driver gives up
    // after its first request. Unlike Downloaded, this outcome leaves no package behind.
    EXPECT_EQ(fetcher.requests, 1u);
    EXPECT_THAT(outcome.note, testing::HasSubstr("no entry list"));
}

TEST_F(DeltaUpdateTest, TamperedListOrEntryIsRefusedWithNothingChanged) {
    Files changed = Release1();
    changed["bin/file1.dat"] = Noise(30000, 100);
    std::string tamperedList = ListText({{1, 0, 0, 1}}, changed);
    // A space stands right before the name, so two characters back is the digest's last digit.
    // Flipping its lowest bit changes it whatever it was; '8' becomes '9', for example. The text's
    // own check no longer fits, and the list is refused before that digit is parsed.
    tamperedList[tamperedList.find("bin/file1.dat") - 2] ^= 1;  // a digit of the digest
    struct Case {
        std::string name;
        std::string package;
        window::FailureCause cause;
        std::size_t requests;
    };
    Files unlisted = changed;
    unlisted.erase("bin/file3.dat");
    // The request counts tell how far each case gets. Two requests are the end and the list, so
    // the first two cases are refused before an entry is fetched. The third needs the entry
    // itself, because only its bytes reveal the wrong digest.
    const std::vector<Case> cases{
        {"List", BuildPackage(changed, {{1, 0, 0, 1}}, true, tamperedList),
         window::FailureCause::WrongKey, 2},
        // The archive holds an entry that the signed list does not name.
        {"UnlistedEntry",
         BuildPackage(changed, {{1, 0, 0, 1}}, true, ListText({{1, 0, 0, 1}}, unlisted)),
         window::FailureCause::DamagedPackage, 2},
        // The entry's bytes and its CRC-32 agree; only the digest tells.
        {"Entry",
         BuildPackage(changed, {{1, 0, 0, 1}}, true, {}, {{"bin/file1.dat", Noise(30000, 666)}}),
         window::FailureCause::DigestMismatch, 3},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        Install(Release1());
        recorder_.Clear();
        FakeFetcher fetcher(testCase.package, packagePath());

        const DeltaOutcome outcome = Run(fetcher);

        EXPECT_EQ(outcome.end, DeltaEnd::Failed);
        EXPECT_EQ(outcome.reason.cause, testCase.cause) << outcome.reason.detail;
        EXPECT_EQ(fetcher.requests, testCase.requests);
        Files unchanged = Release1();
        unchanged["Arvendel.release"] = "1.0.0.0\n";
        EXPECT_EQ(ProgramFiles(program()), unchanged);
        // Fetched entries are kept under the hex digest of their contents. Bytes that failed the
        // digest must not be left under that name, where a later run would look for them.
        EXPECT_FALSE(std::filesystem::exists(temporary() / kFetchedEntriesName /
                                             Hex(DigestOf(Noise(30000, 100)))));
        EXPECT_THAT(recorder_.Operations(), testing::Contains("text install-failed"));
    }
}

TEST_F(DeltaUpdateTest, ACutOffDeltaGoesOnWithWhatIsMissing) {
    Install(Release1());
    Files changed = Release1();
    changed["bin/file0.dat"] = Noise(30000, 100);
    changed["bin/file2.dat"] = Noise(30000, 102);
    const std::string package = BuildPackage(changed, {{1, 0, 0, 1}});
    {
        FakeFetcher fetcher(package, packagePath());
        // The first run ends in WholeDownload with file0 already fetched and checked. The block
        // drops its fetcher, while the temporary folder keeps the entry for the second run.
        fetcher.failsAt = 3;  // end, list, file0, then file2 breaks off
        const DeltaOutcome outcome = Run(fetcher);
        EXPECT_EQ(outcome.end, DeltaEnd::WholeDownload);
        Files unchanged = Release1();
        unchanged["Arvendel.release"] = "1.0.0.0\n";
        EXPECT_EQ(ProgramFiles(program()), unchanged);
    }
    FakeFetcher fetcher(package, packagePath());
    const DeltaOutcome outcome = Run(fetcher);
    EXPECT_EQ(outcome.end, DeltaEnd::Installed) << outcome.note << outcome.reason.detail;
    // End, list and file2: file0 is missing from the spans because the second run took it from the
    // temporary folder. The size is asserted first, as the next line indexes the third span.
    ASSERT_EQ(fetcher.spans.size(), 3u);
    EXPECT_EQ(fetcher.spans[2], SpanOf(package, "bin/file2.dat"));
    Files after = changed;
    after["Arvendel.release"] = "1.0.0.1\n";
    EXPECT_EQ(ProgramFiles(program()), after);
}

TEST_F(DeltaUpdateTest, AKeptEntryThatChangedSinceItWasCheckedIsFetchedAgain) {
    Install(Release1());
    Files changed = Release1();
    changed["bin/file1.dat"] = Noise(30000, 100);
    const std::string package = BuildPackage(changed, {{1, 0, 0, 1}});
    std::filesystem::create_directories(temporary() / kFetchedEntriesName);
    // The file has the right name and the right length but the wrong contents. A driver that went
    // by name or size alone would install it; computing the digest again is what makes it ask for
    // the span.
    WriteBytes(temporary() / kFetchedEntriesName / Hex(DigestOf(Noise(30000, 100))),
               Noise(30000, 666));
    FakeFetcher fetcher(package, packagePath());

    const DeltaOutcome outcome = Run(fetcher);

    EXPECT_EQ(outcome.end, DeltaEnd::Installed) << outcome.note << outcome.reason.detail;
    ASSERT_EQ(fetcher.spans.size(), 3u);
    EXPECT_EQ(fetcher.spans[2], SpanOf(package, "bin/file1.dat"));
    EXPECT_EQ(ReadBytes(program() / "bin" / "file1.dat"), Noise(30000, 100));
}

TEST_F(DeltaUpdateTest, APackageReplacedMidwayIsTakenWholeFromItsAnswer) {
    Install(Release1());
    Files changed = Release1();
    changed["bin/file1.dat"] = Noise(30000, 100);
    FakeFetcher fetcher(BuildPackage(changed, {{1, 0, 0, 1}}), packagePath());
    fetcher.replacedAfter = 1;
    fetcher.replacement = BuildPackage(changed, {{1, 0, 0, 2}});

    const DeltaOutcome outcome = Run(fetcher);

    EXPECT_EQ(outcome.end, DeltaEnd::Downloaded);
    EXPECT_EQ(ReadBytes(packagePath()), fetcher.replacement);
    Files unchanged = Release1();
    unchanged["Arvendel.release"] = "1.0.0.0\n";
    EXPECT_EQ(ProgramFiles(program()), unchanged);
}

// The same driver over the transfer engine and the loopback server: what goes
// on the wire.
class DeltaOverHttpTest : public DeltaUpdateTest {
  protected:
    // The base class is built first, so the recorder exists when its message boxes are handed
    // over. The environment keeps a pointer to ports_, which lives as long as the fixture.
    DeltaOverHttpTest() : ports_(transfer::PlatformTransferPorts(&recorder_.messageBoxes())) {
        environment_.transferPorts = &ports_;
        environment_.packageUrl = server_.Url("/download.php?id=1");
    }

    // A static server for `body`, counting the bytes of its answers.
    testsupport::ScriptedReply Counted(testsupport::RangedBody body) {
        testsupport::ScriptedReply reply;
        // The body is moved into the closure, which answers any request by its Range header. The
        // count includes the header block, so it comes out larger than the bytes the driver
        // reports as fetched.
        reply.answer = [this, body = std::move(body)](std::string_view request) {
            std::string answer = testsupport::RangedAnswer(request, body);
            bytesOnTheWire_ += answer.size();
            return answer;
        };
        return reply;
    }

    // Hides the base class's Run, so the tests of this fixture go through the real fetcher and the
    // loopback server.
    DeltaOutcome Run() {
        HttpPackageFetcher fetcher(job_, environment_);
        TestListReader reader;
        return RunDeltaUpdate(&job_, environment_, fetcher, reader);
    }

    std::string Changed1() const {
        Files changed = Release1();
        // The same 40,000 bytes in length as the installed file, so that only the digest can tell
        // that it changed.
        changed["bin/file1.dat"] = Noise(40000, 100);
        return BuildPackage(changed, {{1, 0, 0, 1}});
    }

    testsupport::HttpTestServer server_;
    transfer::TransferPorts ports_;
    std::atomic<std::uint64_t> bytesOnTheWire_{0};
};

TEST_F(DeltaOverHttpTest, OneChangedFileCostsItsSpanAndTheEndOnTheWire) {
    Install(Release1());
    const std::string package = Changed1();
    // One reply is queued for three requests: it works out its answer from each request's range.
    server_.Enqueue(Counted({package, "\"v1\""}));

    const DeltaOutcome outcome = Run();

    ASSERT_EQ(outcome.end, DeltaEnd::Installed) << outcome.note << outcome.reason.detail;
    EXPECT_EQ(ReadBytes(program() / "bin" / "file1.dat"), Noise(40000, 100));
    EXPECT_EQ(ReadBytes(program() / "Arvendel.release"), "1.0.0.1\n");
    const std::vector<std::string> requests = server_.Requests();
    ASSERT_EQ(requests.size(), 3u);
    // The end by a suffix range, then each span with the first answer's ETag.
    EXPECT_THAT(requests[0], testing::HasSubstr("\r\nRange: bytes=-" +
                                                std::to_string(kEndFetchSize) + "\r\n"));
    // No validator is known before the first answer, so the first request cannot carry one. The
    // later requests do, and the server sends a part only as long as the package is still the
    // same.
    EXPECT_THAT(requests[0], testing::Not(testing::HasSubstr("If-Range")));
    const ByteSpan list = SpanOf(package, kListName);
    const ByteSpan entry = SpanOf(package, "bin/file1.dat");
    // A span's end is exclusive but the last position in a Range header is inclusive, hence the
    // minus one: a span from 0 to 100 is asked for as bytes=0-99.
    EXPECT_THAT(requests[1], testing::HasSubstr("\r\nRange: bytes=" + std::to_string(list.first) +
                                                "-" + std::to_string(list.end - 1) + "\r\n"));
    EXPECT_THAT(requests[2], testing::HasSubstr("\r\nRange: bytes=" + std::to_string(entry.first) +
                                                "-" + std::to_string(entry.end - 1) + "\r\n"));
    EXPECT_THAT(requests[2], testing::HasSubstr("\r\nIf-Range: \"v1\"\r\n"));
    const std::uint64_t body = kEndFetchSize + list.Length() + entry.Length();
    EXPECT_EQ(outcome.bytesFetched, body);
    // Three answers' header blocks besides.
    EXPECT_GT(bytesOnTheWire_.load(), body);
    // Allows up to 300 bytes of headers for each of the three answers. The next check puts the
    // whole exchange below half of the package, which a whole download could not meet.
    EXPECT_LT(bytesOnTheWire_.load(), body + 3 * 300);
    EXPECT_LT(bytesOnTheWire_.load(), package.size() / 2);
    // The progress counts the bytes the plan needed, the changed entry's.
    const auto operations = recorder_.Operations();
    EXPECT_THAT(operations, testing::Contains("progress.total " + std::to_string(entry.Length())));
    EXPECT_THAT(operations, testing::Contains("status.amount " + std::to_string(entry.Length()) +
                                              " " + std::to_string(entry.Length())));
    EXPECT_THAT(operations, testing::Contains("status.percent 100"));
    EXPECT_THAT(operations, testing::Not(testing::Contains(testing::StartsWith("message "))));
}

TEST_F(DeltaOverHttpTest, RangesGoWhereTheFirstRequestsRedirectsLed) {
    Install(Release1());
    server_.Enqueue({testsupport::HttpResponse(
        "HTTP/1.1 302 Found", {"Location: /files/Arvendel.zip", "Content-Length: 0"}, "")});
    server_.Enqueue(Counted({Changed1(), "\"v1\""}));

    ASSERT_EQ(Run().end, DeltaEnd::Installed);

    const std::vector<std::string> requests = server_.Requests();
    // The redirected request, then the end, the list and the entry at the new address. Going back
    // to the first address for each span would cost a redirect every time and make six requests.
    ASSERT_EQ(requests.size(), 4u);
    EXPECT_THAT(requests[0], testing::StartsWith("GET /download.php?id=1 HTTP/"));
    EXPECT_THAT(requests[0], testing::HasSubstr("\r\nRange: bytes=-"));
    for (std::size_t index = 1; index < requests.size(); ++index) {
        EXPECT_THAT(requests[index], testing::StartsWith("GET /files/Arvendel.zip HTTP/"));
    }
}

TEST_F(DeltaOverHttpTest, AServerThatCannotServeADeltaLeadsToTheWholeDownload) {
    struct Case {
        std::string name;
        testsupport::RangedBody body;
        DeltaEnd end;
        std::size_t requests;
    };
    const std::string package = Changed1();
    // The body's fields are the package, its ETag and whether ranges are served. A weak ETag
    // counts the same as none here, since HTTP allows If-Range only with a strong one.
    const std::vector<Case> cases{
        // Its 200 is the whole download, and the package file holds it.
        {"NoRanges", {package, "\"v1\"", false}, DeltaEnd::Downloaded, 1},
        // Without a validator a changed package could not be told.
        {"NoValidator", {package, ""}, DeltaEnd::WholeDownload, 1},
        {"WeakValidator", {package, "W/\"v1\""}, DeltaEnd::WholeDownload, 1},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        Install(Release1());
        // The first case leaves a package file behind. Without this the check further down would
        // find it in the cases that must not produce one.
        std::filesystem::remove(packagePath());
        // Each case has a server of its own, so the count of requests begins at zero and no reply
        // queued for an earlier case is left over.
        testsupport::HttpTestServer server;
        environment_.packageUrl = server.Url("/download.php?id=1");
        server.Enqueue(testsupport::RangedReply(testCase.body));

        const DeltaOutcome outcome = Run();

        EXPECT_EQ(outcome.end, testCase.end) << outcome.note;
        EXPECT_EQ(server.Requests().size(), testCase.requests);
        EXPECT_EQ(std::filesystem::exists(packagePath()), testCase.end == DeltaEnd::Downloaded);
        if (testCase.end == DeltaEnd::Downloaded) {
            EXPECT_EQ(ReadBytes(packagePath()), package);
        }
        EXPECT_EQ(ReadBytes(program() / "Arvendel.release"), "1.0.0.0\n");
    }
}

TEST_F(DeltaOverHttpTest, APackageReplacedOnTheServerMidwayIsNeverStitchedTogether) {
    Install(Release1());
    const std::string first = Changed1();
    Files other = Release1();
    other["bin/file1.dat"] = Noise(40000, 555);
    // The end from the first package; after that the server has another.
    server_.Enqueue(testsupport::RangedReply({first, "\"v1\""}));
    server_.Enqueue(testsupport::RangedReply({BuildPackage(other, {{1, 0, 0, 2}}), "\"v2\""}));

    const DeltaOutcome outcome = Run();

    // The request for the list carries "v1", which no longer matches, so the server does not send
    // a part of the new package. The run stops after that second request, and file1 still has the
    // contents of seed 1, which Release1 gave it.
    EXPECT_EQ(outcome.end, DeltaEnd::WholeDownload) << outcome.note;
    const std::vector<std::string> requests = server_.Requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_THAT(requests[1], testing::HasSubstr("\r\nIf-Range: \"v1\"\r\n"));
    EXPECT_EQ(ReadBytes(program() / "Arvendel.release"), "1.0.0.0\n");
    EXPECT_EQ(ReadBytes(program() / "bin" / "file1.dat"), Noise(40000, 1));
}

// The whole worker with packages signed as the signing tool signs them, their
// entry list included: what the folder, the record and the wire show.
struct WorkerCase {
    std::string name;
    std::string package;
    bool servesRanges;
    // What RunUpdate returns: 1 after an installation, 0 after a failure.
    unsigned result;
    std::size_t requests;
    // The failure shown; empty after a success.
    std::string failure;
    bool installed;
};

// An archive with neither list nor signature; SignedWithList adds both, as opposed to
// BuildPackage, which writes the test list.
std::string Archive(const Files& files) {
    testsupport::ZipTestWriter writer;
    for (const auto& [name, data] : files) {
        if (name.ends_with('/')) {
            writer.AddDirectory(name);
        } else {
            writer.AddFile(name, data, testsupport::ZipMethod::Stored);
        }
    }
    return writer.Build();
}

TEST_F(DeltaOverHttpTest, TheWorkerTakesTheDeltaOfASignedListAndRefusesEveryTamperedOne) {
    Files changed = Release1();
    changed["bin/file1.dat"] = Noise(40000, 100);
    const ReleaseNumber newer{{1, 0, 0, 1}};
    const std::string good = SignedWithList(Archive(changed), PublisherSecretKey(), newer);
    // A digit of the list's signature, which lies just before the central
    // directory, changed.
    std::string tamperedList = good;
    {
        MemorySource source(good);
        // The search runs backwards from the central directory, so it finds the last match that
        // starts no later than there and leaves anything behind it alone.
        const std::size_t at = tamperedList.rfind("signature ed25519 ",
                                                  FindEndRecord(source).centralDirectoryOffset);
        // The searched text is 18 characters long, so this is the third digit of the signature. A
        // '0' becomes '1' and anything else '0', which changes the digit in each case.
        tamperedList[at + 20] = tamperedList[at + 20] == '0' ? '1' : '0';
    }
    // The signed list lies just before the central directory and so arrives with the end of the
    // package. That is why the delta takes two requests here rather than three, and why a bad list
    // or a lower release is refused after a single one.
    const std::vector<WorkerCase> cases{
        {"OneChanged", good, true, 1, 2, "", true},
        {"NoRanges", good, false, 1, 1, "", true},
        {"TamperedList", tamperedList, true, 0, 1, "status.failure wrong-key", false},
        {"LowerRelease", SignedWithList(Archive(changed), PublisherSecretKey(), {{0, 9, 0, 0}}),
         true, 0, 1, "status.failure older-release 0.9.0.0 1.0.0.0", false},
    };
    for (const WorkerCase& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        Install(Release1());
        std::filesystem::remove_all(temporary());
        std::filesystem::create_directories(temporary());
        recorder_.Clear();
        testsupport::HttpTestServer server;
        environment_.packageUrl = server.Url("/download.php?id=1");
        bytesOnTheWire_ = 0;
        server.Enqueue(Counted({testCase.package, "\"v1\"", testCase.servesRanges}));

        EXPECT_EQ(RunUpdate(&job_, environment_), testCase.result);

        EXPECT_EQ(server.Requests().size(), testCase.requests);
        Files after = testCase.installed ? changed : Release1();
        after["Arvendel.release"] = testCase.installed ? "1.0.0.1\n" : "1.0.0.0\n";
        EXPECT_EQ(ProgramFiles(program()), after);
        const auto operations = recorder_.Operations();
        if (testCase.failure.empty()) {
            EXPECT_THAT(operations, testing::Contains("text install-done"));
        } else {
            ASSERT_FALSE(operations.empty());
            // The failure must be the last thing shown, so that nothing later covers it.
            EXPECT_EQ(operations.back(), testCase.failure);
        }
        // Only the delta is held to this bound; the case without ranges installs as well but
        // receives the whole package. The 1000 bytes leave room for the header blocks of two
        // answers.
        if (testCase.servesRanges && testCase.installed) {
            // The end of the package and the changed entry.
            EXPECT_LT(bytesOnTheWire_.load(),
                      kEndFetchSize + SpanOf(testCase.package, "bin/file1.dat").Length() + 1000);
        }
    }
}

// A whole download cut off at one start goes on at the next: the request for
// the rest takes the place of the delta's, and the package is installed whole.
TEST_F(DeltaOverHttpTest, ACutOffWholeDownloadGoesOnRatherThanADelta) {
    Install(Release1());
    Files changed = Release1();
    changed["bin/file1.dat"] = Noise(40000, 100);
    const std::string package =
        SignedWithList(Archive(changed), PublisherSecretKey(), {{1, 0, 0, 1}});
    testsupport::RangedBody served{package, "\"v1\""};
    // The first server ignores the range and starts sending the whole package, then breaks off
    // after 100,000 bytes. The update fails with 0, but the part received has to stay for the next
    // run.
    served.servesRanges = false;
    served.cutAfter = 100000;
    server_.Enqueue(testsupport::RangedReply(served));
    EXPECT_EQ(RunUpdate(&job_, environment_), 0u);
    EXPECT_EQ(server_.Requests().size(), 1u);
    // The second reply serves the same package with the same ETag, now with ranges and uncut, so
    // the rest can be fetched from byte 100,000 on.
    served.servesRanges = true;
    served.cutAfter.reset();
    server_.Enqueue(testsupport::RangedReply(served));

    EXPECT_EQ(RunUpdate(&job_, environment_), 1u);

    const std::vector<std::string> requests = server_.Requests();
    // One request per run: the first one and the one for the rest. The check for "bytes=-" makes
    // sure that the second run did not begin with a delta's request for the end.
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_THAT(requests[1], testing::HasSubstr("\r\nRange: bytes=100000-\r\n"));
    EXPECT_THAT(requests[1], testing::Not(testing::HasSubstr("bytes=-")));
    Files after = changed;
    after["Arvendel.release"] = "1.0.0.1\n";
    EXPECT_EQ(ProgramFiles(program()), after);
}

}  // namespace
}  // namespace arvendel::sequence::tests
