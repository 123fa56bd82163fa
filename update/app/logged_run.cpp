/*
 * Runs the update worker with wrappers between it and the window, so that its steps and failures
 * are noted in the log as well as shown. RunLoggedUpdate builds the log and three wrappers on its
 * stack, puts two of them into the job for the length of RunUpdate and hands the third to the
 * transfer ports. Names, amounts, percentages and rates pass through without a note.
 */
#include "logged_run.h"

#include <string>

#include "download_url.h"
#include "failure_texts.h"
#include "package_file.h"
#include "ui_strings.h"
#include "window_mapping.h"

namespace arvendel::app {

void LoggedStatusText::Show(window::UpdateStep step) {
    // Noted before the null test, so a dialog without a status line still leaves its steps in the
    // log.
    log_.Note(UiString(StepString(step)));
    if (shown_ != nullptr) {
        shown_->Show(step);
    }
}

void LoggedTransferStatus::ShowName(std::string_view name) {
    if (shown_ != nullptr) {
        shown_->ShowName(name);
    }
}
void LoggedTransferStatus::ShowAmount(std::uint32_t received, std::uint32_t total) {
    if (shown_ != nullptr) {
        shown_->ShowAmount(received, total);
    }
}
void LoggedTransferStatus::ShowPercent(std::uint64_t percent) {
    if (shown_ != nullptr) {
        shown_->ShowPercent(percent);
    }
}
void LoggedTransferStatus::ShowRate(double kilobytesPerSecond) {
    if (shown_ != nullptr) {
        shown_->ShowRate(kilobytesPerSecond);
    }
}
void LoggedTransferStatus::Clear() {
    if (shown_ != nullptr) {
        shown_->Clear();
    }
}
void LoggedTransferStatus::Hide() {
    if (shown_ != nullptr) {
        shown_->Hide();
    }
}
void LoggedTransferStatus::ShowFailure(const window::FailureReason& reason) {
    log_.Note("reason: " + FailureText(reason));
    if (shown_ != nullptr) {
        shown_->ShowFailure(reason);
    }
}

// No null test here: shown_ is a reference, unlike the pointers of the status line and bar.
void LoggedMessageBoxes::ShowNetworkFailure(std::string_view systemText) {
    log_.Note("network failure: " + std::string(systemText));
    shown_.ShowNetworkFailure(systemText);
}
void LoggedMessageBoxes::ShowOutOfMemory() {
    log_.Note(std::string("message: ") + std::string(kErrorAllocatingMemory));
    shown_.ShowOutOfMemory();
}

unsigned RunLoggedUpdate(sequence::UpdateJob* job, window::MessageBoxes& messages,
                         const std::function<void(sequence::UpdateEnvironment&)>& adjust) {
    sequence::UpdateLog log(sequence::TemporaryFolder());
    LoggedMessageBoxes loggedMessages(messages, log);
    const transfer::TransferPorts ports = transfer::PlatformTransferPorts(&loggedMessages);
    sequence::UpdateEnvironment environment = sequence::ProductionUpdateEnvironment(ports);
    if (adjust) {
        adjust(environment);
    }
    // Set after adjust, so a log that adjust put there is replaced by this run's.
    environment.log = &log;
    // The log sees what the window is asked to show, also where the dialog
    // lacks the control; the job gets its own ports back at the end.
    window::StatusText* const shownText = job->statusText;
    window::TransferStatus* const shownBar = job->statusBar;
    LoggedStatusText statusText(shownText, log);
    LoggedTransferStatus statusBar(shownBar, log);
    job->statusText = &statusText;
    job->statusBar = &statusBar;
    const unsigned result = sequence::RunUpdate(job, environment);
    // The wrappers die with this function; a job left pointing at them would hold dangling
    // pointers.
    job->statusText = shownText;
    job->statusBar = shownBar;
    return result;
}

}  // namespace arvendel::app
