// A stand-in for the update window in tests: every operation on any of its
// controls is appended, in order, to one shared log, so that a test compares
// the exact sequence with the prescribed one. Safe to use from the worker
// thread while the test thread reads the log.
#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "window_ports.h"

namespace arvendel::window {

class WindowRecorder {
public:
    // The entries look like "progress.pos 5", "progress.range 0 3",
    // "progress.range32 0 10000", "progress.show", "progress.hide",
    // "status.part 2 4 KB von 9 KB", "status.show", "status.hide",
    // "text 'Installing Arvendel...'", "finished", "message 'Error ...'".
    std::vector<std::string> Operations() const;
    void Clear();
    // Called after a message box has been recorded; lets a test act while the
    // "box" is open (for example to check what the window showed before it).
    void OnMessage(std::function<void(std::string_view)> callback);

    ProgressBar& progressBar() { return progressBar_; }
    StatusBar& statusBar() { return statusBar_; }
    StatusText& statusText() { return statusText_; }
    FinishNotice& finishNotice() { return finishNotice_; }
    MessageBoxes& messageBoxes() { return messageBoxes_; }

private:
    void Record(std::string entry);

    class RecordingProgressBar : public ProgressBar {
    public:
        explicit RecordingProgressBar(WindowRecorder& owner) : owner_(owner) {}
        void SetPosition(std::uint32_t position) override;
        void SetRange(std::uint16_t low, std::uint16_t high) override;
        void SetRange32(std::uint32_t low, std::uint32_t high) override;
        void Show() override;
        void Hide() override;

    private:
        WindowRecorder& owner_;
    };
    class RecordingStatusBar : public StatusBar {
    public:
        explicit RecordingStatusBar(WindowRecorder& owner) : owner_(owner) {}
        void SetPartText(int part, std::string_view text) override;
        void Show() override;
        void Hide() override;

    private:
        WindowRecorder& owner_;
    };
    class RecordingStatusText : public StatusText {
    public:
        explicit RecordingStatusText(WindowRecorder& owner) : owner_(owner) {}
        void Set(std::string_view text) override;

    private:
        WindowRecorder& owner_;
    };
    class RecordingFinishNotice : public FinishNotice {
    public:
        explicit RecordingFinishNotice(WindowRecorder& owner) : owner_(owner) {}
        void SendUpdateFinished() override;

    private:
        WindowRecorder& owner_;
    };
    class RecordingMessageBoxes : public MessageBoxes {
    public:
        explicit RecordingMessageBoxes(WindowRecorder& owner) : owner_(owner) {}
        void ShowMessage(std::string_view text) override;

    private:
        WindowRecorder& owner_;
    };

    mutable std::mutex mutex_;
    std::vector<std::string> operations_;
    std::function<void(std::string_view)> onMessage_;
    RecordingProgressBar progressBar_{*this};
    RecordingStatusBar statusBar_{*this};
    RecordingStatusText statusText_{*this};
    RecordingFinishNotice finishNotice_{*this};
    RecordingMessageBoxes messageBoxes_{*this};
};

}  // namespace arvendel::window
