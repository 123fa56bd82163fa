// The line that says why an update failed, for each cause, and the status
// phrases of our own table.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "failure_texts.h"

namespace arvendel::app {
namespace {

using window::FailureCause;
using window::FailureReason;

// Each text uses only the fields its cause needs: a status, two release numbers or a file name.
// The cases set just those and compare the whole line, so a missing full stop or a stray word
// fails as well.
TEST(FailureText, SaysWhyInOneLineForEachCause) {
    struct Case {
        FailureReason reason;
        std::string text;
    };
    // Sets the cause and the detail alone; cases that need a status, a release or a file add it to
    // their own copy afterwards. Because every case carries the detail, the comparison below fails
    // for any text that lets it through.
    const auto Reason = [](FailureCause cause) {
        FailureReason reason;
        reason.cause = cause;
        // What only the log reads never reaches the line.
        reason.detail = "the reader's own words";
        return reason;
    };
    FailureReason notFound = Reason(FailureCause::ServerStatus);
    notFound.status = 404;
    FailureReason older = Reason(FailureCause::OlderRelease);
    older.release = "1.5";
    older.installed = "2.0.0.0";
    FailureReason inUse = Reason(FailureCause::FileInUse);
    inUse.file = "Arvendel.exe";
    FailureReason denied = Reason(FailureCause::AccessDenied);
    denied.file = "data/cover.db";
    FailureReason unwritten = Reason(FailureCause::WriteFailed);
    // With the extension the name is 304 characters long, so a text put together in a buffer of
    // 256 bytes, for example, would come out short and fail the comparison.
    unwritten.file = std::string(300, 'x') + ".dat";
    const std::vector<Case> cases = {
        {notFound, "The server answered 404 (Not Found)."},
        {Reason(FailureCause::WrongKey), "The package is not signed with this program's key."},
        {older, "Release 1.5 is older than the installed 2.0.0.0."},
        {inUse, "Arvendel.exe is in use."},
        {Reason(FailureCause::NoPackage), "No package arrived from the update server."},
        {Reason(FailureCause::NotAPackage), "What the server sent is not an update package."},
        {Reason(FailureCause::DamagedPackage), "The package is damaged."},
        {denied, "data/cover.db may not be changed."},
        {Reason(FailureCause::DiskFull), "The disk is full."},
        // No fixed buffer cuts a long name.
        {unwritten, std::string(300, 'x') + ".dat could not be written."},
        {Reason(FailureCause::NoBackup), "There is no previous version to restore."},
        {Reason(FailureCause::Certificate), "The server's certificate is not trusted."},
        {Reason(FailureCause::RedirectRefused),
         "The server sent Update to an address it does not follow."},
        {Reason(FailureCause::DigestMismatch), "The package does not match its published digest."},
        {Reason(FailureCause::Other), "The installation failed; see Arvendel-Update.log."},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FailureText(c.reason), c.text);
    }
}

TEST(HttpStatusPhrase, ComesFromOurTableOrNamesTheClass) {
    struct Case {
        int status;
        const char* phrase;
    };
    // Codes with a phrase of their own come first, and the last four fall back to their class. 418
    // and 499 both give Client Error, and 999 still gives Server Error, so that class does not
    // stop at 599.
    for (const Case c : {Case{400, "Bad Request"}, Case{403, "Forbidden"}, Case{404, "Not Found"},
                         Case{410, "Gone"}, Case{429, "Too Many Requests"},
                         Case{500, "Internal Server Error"}, Case{503, "Service Unavailable"},
                         Case{511, "Network Authentication Required"}, Case{499, "Client Error"},
                         Case{418, "Client Error"}, Case{599, "Server Error"},
                         Case{999, "Server Error"}}) {
        // The code is printed on failure because two pairs of cases share a phrase, and the phrase
        // alone would not tell them apart.
        EXPECT_EQ(HttpStatusPhrase(c.status), c.phrase) << c.status;
    }
}

}  // namespace
}  // namespace arvendel::app
