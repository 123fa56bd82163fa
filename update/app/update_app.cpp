#include "update_app.h"

#include "program_folder.h"
#include "ui_strings.h"

namespace arvendel::app {

bool UpdateApp::InitInstance() {
    if (!platform_.StartNetwork()) {
        platform_.ShowMessage(UiString(UiStringId::IDS_SOCKETS_FAILED));
        return false;
    }
    DialogOutcome outcome = platform_.RunDialog();
    // Without a known program folder the host's name alone would be looked up
    // in whatever the current folder is; start nothing then.
    if (beforeHost_) {
        beforeHost_();
    }
    if (!outcome.programFolder.empty()) {
        platform_.StartHost(HostProgramPath(outcome.programFolder));
    }
    workerStillRunning_ = outcome.worker && !outcome.worker->JoinIfFinished();
    return false;
}

}  // namespace arvendel::app
