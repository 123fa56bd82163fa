// The user-visible texts of the updater, by their resource numbers. The Windows
// resource script carries the same string table; a test on the Windows build
// checks that both agree.
#pragma once

#include <string_view>

namespace arvendel::app {

// The numbers are written out because they must equal the resource numbers; they have gaps, so
// they cannot serve as array indexes. A new entry also needs a case in UiString, or its text comes
// out empty.
enum class UiStringId : unsigned {
    IDS_SOCKETS_FAILED = 103,
    IDS_DOWNLOADING = 105,
    IDS_INSTALLING = 107,
    IDS_INSTALL_FAILED = 109,
    IDS_INSTALL_DONE = 110,
    IDS_RESTORING = 111,
    IDS_RESTORE_FAILED = 112,
    IDS_RESTORE_DONE = 113,
    IDS_NO_PREVIOUS_VERSION = 114,
    // Why an update failed, shown across the status bar (failure_texts.h).
    IDS_REASON_NO_PACKAGE = 120,
    // The texts of 121, 124, 126, 127 and 129 hold printf conversions and need arguments; the
    // other reasons are complete sentences.
    IDS_REASON_SERVER_STATUS = 121,
    IDS_REASON_NOT_A_PACKAGE = 122,
    IDS_REASON_WRONG_KEY = 123,
    IDS_REASON_OLDER_RELEASE = 124,
    IDS_REASON_DAMAGED_PACKAGE = 125,
    IDS_REASON_FILE_IN_USE = 126,
    IDS_REASON_ACCESS_DENIED = 127,
    IDS_REASON_DISK_FULL = 128,
    IDS_REASON_WRITE_FAILED = 129,
    IDS_REASON_NO_BACKUP = 130,
    IDS_REASON_CERTIFICATE = 131,
    IDS_REASON_REDIRECT_REFUSED = 132,
    IDS_REASON_DIGEST_MISMATCH = 133,
    IDS_REASON_OTHER = 134,
    IDS_TRANSFER_AMOUNT = 211,
    IDS_TRANSFER_PERCENT = 212,
    IDS_TRANSFER_RATE = 213,
};

// The text of a string resource; the empty text for an unknown id.
constexpr std::string_view UiString(UiStringId id) {
    // The switch has no default label, so a compiler with switch warnings can point out an
    // enumerator left without a text. Each returned view covers a string literal and stays valid
    // for the whole run.
    switch (id) {
        case UiStringId::IDS_SOCKETS_FAILED: return "Windows sockets initialization failed.";
        case UiStringId::IDS_DOWNLOADING: return "Downloading Arvendel.zip...";
        case UiStringId::IDS_INSTALLING: return "Installing Arvendel...";
        case UiStringId::IDS_INSTALL_FAILED:
            return "Error encountered while installing. Please re-run Update.";
        case UiStringId::IDS_INSTALL_DONE:
            return "Installation complete. Please close this window to restart Arvendel.";
        case UiStringId::IDS_RESTORING: return "Restoring the previous version of Arvendel...";
        case UiStringId::IDS_RESTORE_FAILED:
            return "Error encountered while restoring the previous version. Nothing was changed.";
        case UiStringId::IDS_RESTORE_DONE:
            return "The previous version is back. Please close this window to restart Arvendel.";
        case UiStringId::IDS_NO_PREVIOUS_VERSION:
            return "There is no previous version to restore. Nothing was changed.";
        case UiStringId::IDS_REASON_NO_PACKAGE: return "No package arrived from the update server.";
        // Takes an int and then a C string; a std::string has to be passed as its c_str().
        case UiStringId::IDS_REASON_SERVER_STATUS: return "The server answered %d (%s).";
        case UiStringId::IDS_REASON_NOT_A_PACKAGE:
            return "What the server sent is not an update package.";
        case UiStringId::IDS_REASON_WRONG_KEY:
            return "The package is not signed with this program's key.";
        case UiStringId::IDS_REASON_OLDER_RELEASE:
            // The refused release comes first, the installed one second. Both are strings, so
            // swapped arguments would still print, but state the opposite.
            return "Release %s is older than the installed %s.";
        case UiStringId::IDS_REASON_DAMAGED_PACKAGE: return "The package is damaged.";
        // The argument opens the sentence here and in the other texts that start with %s; an empty
        // one would leave a text beginning with a blank.
        case UiStringId::IDS_REASON_FILE_IN_USE: return "%s is in use.";
        case UiStringId::IDS_REASON_ACCESS_DENIED: return "%s may not be changed.";
        case UiStringId::IDS_REASON_DISK_FULL: return "The disk is full.";
        case UiStringId::IDS_REASON_WRITE_FAILED: return "%s could not be written.";
        case UiStringId::IDS_REASON_NO_BACKUP: return "There is no previous version to restore.";
        case UiStringId::IDS_REASON_CERTIFICATE: return "The server's certificate is not trusted.";
        case UiStringId::IDS_REASON_REDIRECT_REFUSED:
            return "The server sent Update to an address it does not follow.";
        case UiStringId::IDS_REASON_DIGEST_MISMATCH:
            return "The package does not match its published digest.";
        case UiStringId::IDS_REASON_OTHER: return "The installation failed; see Arvendel-Update.log.";
        // Both arguments are ints in KB, received before total: AmountText(1536, 4096) gives "1 KB
        // von 4 KB".
        case UiStringId::IDS_TRANSFER_AMOUNT: return "%d KB von %d KB";
        // The doubled sign prints as one, so 42 gives "42 %"; shown without going through printf,
        // the text would keep both.
        case UiStringId::IDS_TRANSFER_PERCENT: return "%d %%";
        // Takes a double and rounds it to one decimal: 12.34 gives "12.3 KB/s".
        case UiStringId::IDS_TRANSFER_RATE: return "%0.1f KB/s";
    }
    // Reached only by a number without an enumerator, such as 104 cast to UiStringId.
    return {};
}

// Shown by the dialog when its status bar cannot be created.
inline constexpr std::string_view kStatusBarNotCreated = "Status Bar not created!";
// Shown when a transfer could not have the memory it needed.
inline constexpr std::string_view kErrorAllocatingMemory = "Error allocating memory";

}  // namespace arvendel::app
