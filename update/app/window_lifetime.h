// The link between the update window and the window operations that the worker
// holds. The window closes it when it stops handling requests; from then on
// every operation returns at once, so a synchronous one never waits for a
// window that is gone or closing.
#pragma once

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

namespace arvendel::app {

class WindowLifetime : public std::enable_shared_from_this<WindowLifetime> {
  public:
    using Task = std::function<void()>;
    // Hands a task to the window thread, which runs it later; never waits.
    using Poster = std::function<void(Task)>;

    static std::shared_ptr<WindowLifetime> Create() {
        return std::shared_ptr<WindowLifetime>(new WindowLifetime());
    }

    // Set by the window thread before the worker starts.
    void SetPoster(Poster poster);

    bool Closing() const;
    // Called on the window thread when the window stops handling requests;
    // wakes every caller that waits in Call.
    void Close();

    // Hands `task` to the window thread unless the window is closing; false
    // when it did not.
    bool Post(Task task);
    // Runs `task` on the window thread and waits until it has run, or until
    // the window closes, whichever comes first.
    void Call(Task task);

  private:
    WindowLifetime() = default;

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    Poster poster_;
    bool closing_ = false;
};

}  // namespace arvendel::app
