// A stand-in for the update window in tests: every operation on any of its
// ports is appended, in order, to one shared log, so that a test compares the
// exact sequence with the prescribed one. Safe to use from the worker thread
// while the test thread reads the log.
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
    // The entries look like "progress.show 0", "progress.total 10000",
    // "progress.advance 4096", "progress.hide", "status.name /tmp/x.zip",
    // "status.amount 4096 10000", "status.percent 40", "status.rate 4.0"
    // (one decimal, as the window shows it), "status.clear", "status.hide",
    // "text installing", "finished", "message network 'host not found'",
    // "message out-of-memory", "status.failure server-status 404" (the cause,
    // then the status when not 0, the file, release and installed release
    // when not empty).
    std::vector<std::string> Operations() const;
    void Clear();
    // Called after a message box has been recorded; lets a test act while the
    // "box" is open (for example to check what the window showed before it).
    void OnMessage(std::function<void(std::string_view)> callback);

    Progress& progressBar() { return progress_; }
    TransferStatus& statusBar() { return transferStatus_; }
    StatusText& statusText() { return statusText_; }
    FinishNotice& finishNotice() { return finishNotice_; }
    MessageBoxes& messageBoxes() { return messageBoxes_; }

    // The word with which a step is recorded ("downloading", "install-failed").
    static std::string_view StepWord(UpdateStep step);
    // The word with which a failure's cause is recorded ("wrong-key").
    static std::string_view CauseWord(FailureCause cause);

  private:
    void Record(std::string entry);
    void RecordMessage(std::string entry);

    class RecordingProgress : public Progress {
      public:
        explicit RecordingProgress(WindowRecorder& owner) : owner_(owner) {}
        void ShowAtZero() override;
        void SetTotal(std::uint32_t total) override;
        void Advance(std::uint32_t done) override;
        void Hide() override;

      private:
        WindowRecorder& owner_;
    };
    class RecordingTransferStatus : public TransferStatus {
      public:
        explicit RecordingTransferStatus(WindowRecorder& owner) : owner_(owner) {}
        void ShowName(std::string_view name) override;
        void ShowAmount(std::uint32_t received, std::uint32_t total) override;
        void ShowPercent(std::uint64_t percent) override;
        void ShowRate(double kilobytesPerSecond) override;
        void Clear() override;
        void Hide() override;
        void ShowFailure(const FailureReason& reason) override;

      private:
        WindowRecorder& owner_;
    };
    class RecordingStatusText : public StatusText {
      public:
        explicit RecordingStatusText(WindowRecorder& owner) : owner_(owner) {}
        void Show(UpdateStep step) override;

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
        void ShowNetworkFailure(std::string_view systemText) override;
        void ShowOutOfMemory() override;

      private:
        WindowRecorder& owner_;
    };

    mutable std::mutex mutex_;
    std::vector<std::string> operations_;
    std::function<void(std::string_view)> onMessage_;
    RecordingProgress progress_{*this};
    RecordingTransferStatus transferStatus_{*this};
    RecordingStatusText statusText_{*this};
    RecordingFinishNotice finishNotice_{*this};
    RecordingMessageBoxes messageBoxes_{*this};
};

}  // namespace arvendel::window
