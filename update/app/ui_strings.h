// The user-visible texts of the updater, by their resource numbers. The Windows
// resource script carries the same string table; a test on the Windows build
// checks that both agree.
#pragma once

#include <string_view>

namespace arvendel::app {

enum class UiStringId : unsigned {
    IDS_SOCKETS_FAILED = 103,
    IDS_DOWNLOADING = 105,
    IDS_INSTALLING = 107,
    IDS_INSTALL_FAILED = 109,
    IDS_INSTALL_DONE = 110,
    IDS_TRANSFER_AMOUNT = 211,
    IDS_TRANSFER_PERCENT = 212,
    IDS_TRANSFER_RATE = 213,
};

// The text of a string resource; the empty text for an unknown id.
constexpr std::string_view UiString(UiStringId id) {
    switch (id) {
        case UiStringId::IDS_SOCKETS_FAILED: return "Windows sockets initialization failed.";
        case UiStringId::IDS_DOWNLOADING: return "Downloading Arvendel.zip...";
        case UiStringId::IDS_INSTALLING: return "Installing Arvendel...";
        case UiStringId::IDS_INSTALL_FAILED:
            return "Error encountered while installing. Please re-run Update.";
        case UiStringId::IDS_INSTALL_DONE:
            return "Installation complete. Please close this window to restart Arvendel.";
        case UiStringId::IDS_TRANSFER_AMOUNT: return "%d KB von %d KB";
        case UiStringId::IDS_TRANSFER_PERCENT: return "%d %%";
        case UiStringId::IDS_TRANSFER_RATE: return "%0.1f KB/s";
    }
    return {};
}

// Shown by the dialog when its status bar cannot be created.
inline constexpr std::string_view kStatusBarNotCreated = "Status Bar not created!";
// Shown when a transfer could not have the memory it needed.
inline constexpr std::string_view kErrorAllocatingMemory = "Error allocating memory";

}  // namespace arvendel::app
