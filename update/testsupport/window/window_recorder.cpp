/*
 * Turns calls on the window's ports into text entries in one log shared by all of them. Each
 * nested port object holds a reference to its recorder, formats its arguments and hands the
 * finished entry to Record, or to RecordMessage for message boxes, which also runs the test's
 * callback. One mutex guards both the log and the callback, and it is held only while these are
 * touched, not while text is formatted or the callback runs.
 */
#include "window_recorder.h"

#include <cstdio>

namespace arvendel::window {

// Returns a copy made under the lock, so the caller can go through it while another thread keeps
// recording.
std::vector<std::string> WindowRecorder::Operations() const {
    std::lock_guard lock(mutex_);
    return operations_;
}

// Empties only the log; a callback set with OnMessage stays in place.
void WindowRecorder::Clear() {
    std::lock_guard lock(mutex_);
    operations_.clear();
}

// Replaces any earlier callback, and an empty function turns the call off. The lock is needed
// because RecordMessage may be copying the callback on another thread.
void WindowRecorder::OnMessage(std::function<void(std::string_view)> callback) {
    std::lock_guard lock(mutex_);
    onMessage_ = std::move(callback);
}

// The views point at string literals, so they stay valid for the whole run. Without a default
// case, a value outside the listed steps falls through to "unknown".
std::string_view WindowRecorder::StepWord(UpdateStep step) {
    switch (step) {
        case UpdateStep::Downloading:
            return "downloading";
        case UpdateStep::Installing:
            return "installing";
        case UpdateStep::InstallFailed:
            return "install-failed";
        case UpdateStep::InstallDone:
            return "install-done";
        case UpdateStep::Restoring:
            return "restoring";
        case UpdateStep::RestoreFailed:
            return "restore-failed";
        case UpdateStep::RestoreDone:
            return "restore-done";
        case UpdateStep::NoPreviousVersion:
            return "no-previous-version";
    }
    return "unknown";
}

void WindowRecorder::Record(std::string entry) {
    std::lock_guard lock(mutex_);
    operations_.push_back(std::move(entry));
}

// Logs the entry before calling back, so a callback that reads the log already finds its own
// message there. The callback runs on the thread that showed the box, and the port call returns
// only after it does.
void WindowRecorder::RecordMessage(std::string entry) {
    std::function<void(std::string_view)> callback;
    {
        std::lock_guard lock(mutex_);
        // Copied rather than moved, because the callback still needs the text below.
        operations_.push_back(entry);
        // Calling a copy after the lock is released lets the callback use Operations, Clear or
        // OnMessage without deadlock, and replacing onMessage_ meanwhile does not destroy the
        // function being run.
        callback = onMessage_;
    }
    if (callback) {
        callback(entry);
    }
}

void WindowRecorder::RecordingProgress::ShowAtZero() {
    owner_.Record("progress.show 0");
}
void WindowRecorder::RecordingProgress::SetTotal(std::uint32_t total) {
    owner_.Record("progress.total " + std::to_string(total));
}
void WindowRecorder::RecordingProgress::Advance(std::uint32_t done) {
    owner_.Record("progress.advance " + std::to_string(done));
}
void WindowRecorder::RecordingProgress::Hide() {
    owner_.Record("progress.hide");
}

void WindowRecorder::RecordingTransferStatus::ShowName(std::string_view name) {
    owner_.Record("status.name " + std::string(name));
}
void WindowRecorder::RecordingTransferStatus::ShowAmount(std::uint32_t received,
                                                         std::uint32_t total) {
    owner_.Record("status.amount " + std::to_string(received) + " " + std::to_string(total));
}
void WindowRecorder::RecordingTransferStatus::ShowPercent(std::uint64_t percent) {
    owner_.Record("status.percent " + std::to_string(percent));
}
void WindowRecorder::RecordingTransferStatus::ShowRate(double kilobytesPerSecond) {
    char text[64];
    // One decimal is kept, so 4.0 stays "4.0" and 33.33 becomes "33.3". snprintf never writes past
    // the buffer and cuts longer text at 63 characters.
    std::snprintf(text, sizeof text, "%.1f", kilobytesPerSecond);
    owner_.Record(std::string("status.rate ") + text);
}
void WindowRecorder::RecordingTransferStatus::Clear() {
    owner_.Record("status.clear");
}
void WindowRecorder::RecordingTransferStatus::Hide() {
    owner_.Record("status.hide");
}
void WindowRecorder::RecordingTransferStatus::ShowFailure(const FailureReason& reason) {
    std::string entry = "status.failure " + std::string(CauseWord(reason.cause));
    if (reason.status != 0) {
        entry += " " + std::to_string(reason.status);
    }
    // The order of this list is the order in the entry; tests that compare whole entries depend on
    // it.
    for (const std::string* field : {&reason.file, &reason.release, &reason.installed}) {
        if (!field->empty()) {
            entry += " " + *field;
        }
    }
    owner_.Record(std::move(entry));
}

// Like StepWord, this has no default case; a value outside the enumeration yields "?".
std::string_view WindowRecorder::CauseWord(FailureCause cause) {
    switch (cause) {
        case FailureCause::NoPackage: return "no-package";
        case FailureCause::ServerStatus: return "server-status";
        case FailureCause::NotAPackage: return "not-a-package";
        case FailureCause::WrongKey: return "wrong-key";
        case FailureCause::OlderRelease: return "older-release";
        case FailureCause::DamagedPackage: return "damaged-package";
        case FailureCause::FileInUse: return "file-in-use";
        case FailureCause::AccessDenied: return "access-denied";
        case FailureCause::DiskFull: return "disk-full";
        case FailureCause::WriteFailed: return "write-failed";
        case FailureCause::NoBackup: return "no-backup";
        case FailureCause::Certificate: return "certificate";
        case FailureCause::RedirectRefused: return "redirect-refused";
        case FailureCause::DigestMismatch: return "digest-mismatch";
        case FailureCause::Other: return "other";
    }
    return "?";
}

void WindowRecorder::RecordingStatusText::Show(UpdateStep step) {
    owner_.Record("text " + std::string(StepWord(step)));
}

void WindowRecorder::RecordingFinishNotice::SendUpdateFinished() {
    owner_.Record("finished");
}

// The quotes show where the system's text begins and ends, so an empty text is still visible as
// ''.
void WindowRecorder::RecordingMessageBoxes::ShowNetworkFailure(std::string_view systemText) {
    owner_.RecordMessage("message network '" + std::string(systemText) + "'");
}
void WindowRecorder::RecordingMessageBoxes::ShowOutOfMemory() {
    owner_.RecordMessage("message out-of-memory");
}

}  // namespace arvendel::window
