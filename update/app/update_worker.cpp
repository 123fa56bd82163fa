/*
 * Runs a procedure on its own thread and joins that thread only once a shared flag says the
 * procedure has returned, so the window's side is not held up by a running update.
 */
#include "update_worker.h"

namespace arvendel::app {

std::shared_ptr<UpdateWorker> UpdateWorker::Start(Procedure procedure, sequence::UpdateJob* job,
                                                  std::shared_ptr<void> owner) {
    std::shared_ptr<UpdateWorker> worker(new UpdateWorker());
    worker->state_ = std::make_shared<State>();
    worker->state_->owner = std::move(owner);
    // Captures the State rather than the worker, so the flag and the owner outlive a worker
    // destroyed during the run.
    worker->thread_ = std::thread([state = worker->state_, procedure = std::move(procedure), job] {
        procedure(job);
        state->finished = true;
    });
    return worker;
}

UpdateWorker::~UpdateWorker() {
    if (thread_.joinable()) {
        if (Finished()) {
            thread_.join();
        } else {
            // The thread holds its own reference to what the job points at.
            thread_.detach();
        }
    }
}

bool UpdateWorker::JoinIfFinished() {
    if (!thread_.joinable()) {
        return true;
    }
    if (!Finished()) {
        return false;
    }
    thread_.join();
    return true;
}

}  // namespace arvendel::app
