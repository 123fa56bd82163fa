/*
 * Each control call is formatted into one text entry and passed to Record, which appends it under
 * the owner's mutex, so entries from all controls share one order. Formatting happens before the
 * lock is taken. ShowMessage additionally runs the registered callback on the calling thread and
 * returns only when it does.
 */
#include "window_recorder.h"

namespace arvendel::window {

std::vector<std::string> WindowRecorder::Operations() const {
    std::lock_guard lock(mutex_);
    // The copy is made while the lock is held, so the caller's snapshot stays unchanged by later
    // entries.
    return operations_;
}

void WindowRecorder::Clear() {
    std::lock_guard lock(mutex_);
    // Only the log is emptied; a registered callback stays in place.
    operations_.clear();
}

void WindowRecorder::OnMessage(std::function<void(std::string_view)> callback) {
    std::lock_guard lock(mutex_);
    onMessage_ = std::move(callback);
}

void WindowRecorder::Record(std::string entry) {
    std::lock_guard lock(mutex_);
    operations_.push_back(std::move(entry));
}

void WindowRecorder::RecordingProgressBar::SetPosition(std::uint32_t position) {
    owner_.Record("progress.pos " + std::to_string(position));
}
void WindowRecorder::RecordingProgressBar::SetRange(std::uint16_t low, std::uint16_t high) {
    owner_.Record("progress.range " + std::to_string(low) + " " + std::to_string(high));
}
void WindowRecorder::RecordingProgressBar::SetRange32(std::uint32_t low, std::uint32_t high) {
    owner_.Record("progress.range32 " + std::to_string(low) + " " + std::to_string(high));
}
void WindowRecorder::RecordingProgressBar::Show() { owner_.Record("progress.show"); }
void WindowRecorder::RecordingProgressBar::Hide() { owner_.Record("progress.hide"); }

void WindowRecorder::RecordingStatusBar::SetPartText(int part, std::string_view text) {
    owner_.Record("status.part " + std::to_string(part) + " " + std::string(text));
}
void WindowRecorder::RecordingStatusBar::Show() { owner_.Record("status.show"); }
void WindowRecorder::RecordingStatusBar::Hide() { owner_.Record("status.hide"); }

void WindowRecorder::RecordingStatusText::Set(std::string_view text) {
    owner_.Record("text '" + std::string(text) + "'");
}

void WindowRecorder::RecordingFinishNotice::SendUpdateFinished() { owner_.Record("finished"); }

void WindowRecorder::RecordingMessageBoxes::ShowMessage(std::string_view text) {
    // Record locks the non-recursive mutex itself, so this call must stay outside the locked block
    // below.
    owner_.Record("message '" + std::string(text) + "'");
    std::function<void(std::string_view)> callback;
    {
        std::lock_guard lock(owner_.mutex_);
        // Copying lets the callback run unlocked, so it can call Operations, Clear or OnMessage
        // without deadlocking.
        callback = owner_.onMessage_;
    }
    // Calling an empty std::function would throw std::bad_function_call.
    if (callback) {
        callback(text);
    }
}

}  // namespace arvendel::window
