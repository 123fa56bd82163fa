// The update worker's thread. The worker uses the job, and the window
// operations its fields point at, until it ends; the owner handed to Start
// keeps them alive that long, even when the window has long gone.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

#include "update_job.h"

namespace arvendel::app {

class UpdateWorker {
  public:
    using Procedure = std::function<void(sequence::UpdateJob*)>;

    // Runs procedure(job) on a new thread at once. `owner` holds `job`.
    static std::shared_ptr<UpdateWorker> Start(Procedure procedure, sequence::UpdateJob* job,
                                               std::shared_ptr<void> owner);

    UpdateWorker(const UpdateWorker&) = delete;
    UpdateWorker& operator=(const UpdateWorker&) = delete;
    // A thread that still runs is left to end with the process.
    ~UpdateWorker();

    bool Finished() const { return state_->finished.load(); }
    // Joins the thread if it has finished; true if so (or if it is joined).
    bool JoinIfFinished();

  private:
    struct State {
        std::atomic<bool> finished{false};
        std::shared_ptr<void> owner;
    };
    UpdateWorker() = default;

    std::shared_ptr<State> state_;
    std::thread thread_;
};

}  // namespace arvendel::app
