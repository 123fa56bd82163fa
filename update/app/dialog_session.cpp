/*
 * Prepares the update worker's job from a dialog's controls. The constructor wraps each control in
 * its mapping, and StartWorker points the job at the wrappers the dialog asks for before it starts
 * the thread.
 */
#include "dialog_session.h"

namespace arvendel::app {

DialogSession::DialogSession(std::shared_ptr<WindowLifetime> lifetime, ProgressControl& progressBar,
                             StatusBarControl& statusBar, StatusLineControl& statusText,
                             window::FinishNotice& finishNotice)
    : lifetime_(std::move(lifetime)),
      finishNotice_(finishNotice),
      progress_(progressBar),
      transferStatus_(statusBar),
      statusText_(statusText) {}

std::shared_ptr<UpdateWorker> DialogSession::StartWorker(std::shared_ptr<DialogSession> session,
                                                         UpdateWorker::Procedure procedure,
                                                         const std::string& programFolder,
                                                         Present present) {
    sequence::UpdateJob& job = session->job_;
    job.progressBar = present.progressBar ? &session->progress_ : nullptr;
    job.statusBar = present.statusBar ? &session->transferStatus_ : nullptr;
    job.statusText = present.statusText ? &session->statusText_ : nullptr;
    // Left empty on purpose: after a successful update the window stays and
    // shows the completion text, which asks the user to close it.
    job.dialogWindow = nullptr;
    job.programFolder = programFolder;
    // The job is a member of the session, so the session is handed over with its address to keep
    // it alive. Every field must be set before this call, as the worker may read them at once.
    return UpdateWorker::Start(std::move(procedure), &job, session);
}

}  // namespace arvendel::app
