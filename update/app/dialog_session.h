// What the update worker may use of the dialog: the job and the window
// operations it points at, mapped onto the dialog's controls. Shared between
// the dialog and the worker, so that it outlives the window for as long as
// the worker runs. Both dialogs build on it; each passes its own controls.
#pragma once

#include <memory>
#include <string>

#include "dialog_controls.h"
#include "update_job.h"
#include "update_worker.h"
#include "window_lifetime.h"
#include "window_mapping.h"

namespace arvendel::app {

class DialogSession {
  public:
    // The controls belong to whoever derives from the session and must live
    // as long as it.
    DialogSession(std::shared_ptr<WindowLifetime> lifetime, ProgressControl& progressBar,
                  StatusBarControl& statusBar, StatusLineControl& statusText,
                  window::FinishNotice& finishNotice);
    DialogSession(const DialogSession&) = delete;
    DialogSession& operator=(const DialogSession&) = delete;
    virtual ~DialogSession() = default;

    const std::shared_ptr<WindowLifetime>& lifetime() const { return lifetime_; }
    window::FinishNotice& finishNotice() { return finishNotice_; }
    const sequence::UpdateJob& job() const { return job_; }

    // Which of its controls the dialog has; the job carries null for the
    // others.
    struct Present {
        bool progressBar = false;
        bool statusBar = false;
        bool statusText = false;
    };
    // On the window thread, at the first tick of the start timer: fills the
    // job and starts `procedure` on it on a thread of its own, which holds
    // the session until it ends.
    static std::shared_ptr<UpdateWorker> StartWorker(std::shared_ptr<DialogSession> session,
                                                     UpdateWorker::Procedure procedure,
                                                     const std::string& programFolder,
                                                     Present present);

  private:
    std::shared_ptr<WindowLifetime> lifetime_;
    window::FinishNotice& finishNotice_;
    ProgressOnControl progress_;
    TransferStatusOnBar transferStatus_;
    StatusTextOnLine statusText_;
    sequence::UpdateJob job_;
};

namespace detail {
template <typename Controls>
struct HeldControls {
    explicit HeldControls(const std::shared_ptr<WindowLifetime>& lifetime) : held(lifetime) {}
    Controls held;
};
}  // namespace detail

// A session that owns the controls it maps. `Controls` is a platform's set of
// them: members progressBar, statusBar, statusText and finishNotice, made
// from the window's lifetime link.
template <typename Controls>
class SessionOver : private detail::HeldControls<Controls>, public DialogSession {
  public:
    explicit SessionOver(std::shared_ptr<WindowLifetime> lifetime = WindowLifetime::Create())
        : detail::HeldControls<Controls>(lifetime),
          DialogSession(lifetime, this->held.progressBar, this->held.statusBar,
                        this->held.statusText, this->held.finishNotice) {}

    Controls& controls() { return this->held; }
};

}  // namespace arvendel::app
