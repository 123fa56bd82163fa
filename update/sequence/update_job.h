// The record through which the update window hands its controls to the update
// worker. The dialog owns it and fills it on the window thread before the
// worker starts; afterwards the dialog leaves the control fields alone.
#pragma once

#include <string>

#include "window_ports.h"

namespace arvendel::sequence {

struct UpdateJob {
    // Borrowed; each may be null when the dialog lacks that control.
    window::Progress* progressBar = nullptr;
    window::TransferStatus* statusBar = nullptr;
    window::StatusText* statusText = nullptr;
    // Where the worker sends WM_UPDATE_FINISHED after a successful update;
    // null means the message goes nowhere.
    window::FinishNotice* dialogWindow = nullptr;
    // Full path of the downloaded package; written and read by the worker.
    std::string packagePath;
    // The program's folder, ending in the platform's separator.
    std::string programFolder;
};

}  // namespace arvendel::sequence
