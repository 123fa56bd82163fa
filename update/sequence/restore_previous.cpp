/*
 * Undoes the last installation by building its reverse plan and committing that plan the way an
 * installation is committed. RestorePreviousVersion settles an interrupted commit, reads the
 * backup's plan, lets ReturnPlan reverse it, adds a step for the release record and hands the
 * result to CommitStaged. Exceptions end there as a status text and a false result.
 * RunRestorePrevious wraps this for the worker thread and sends the finish notice only on success.
 */
#include "restore_previous.h"

#include <exception>

#include "file_layer.h"
#include "folder_commit.h"
#include "package_error.h"
#include "release_record.h"

namespace arvendel::sequence {

namespace {

void ShowText(const UpdateJob& job, window::UpdateStep step) {
    if (job.statusText != nullptr) {
        job.statusText->Show(step);
    }
}

// The record has a single path component; a file of the same name in a subfolder is restored like
// other files.
bool IsRecord(const CommitStep& step) {
    return step.kind == StepKind::File && step.components.size() == 1 &&
           step.components.front() == kReleaseRecordName;
}

// The installation's steps taken back, last first: a replaced file comes
// back from the backup, an added file or folder goes. The record is written
// anew, last.
CommitPlan ReturnPlan(const std::string& programFolder, const CommitPlan& installation,
                      std::optional<std::size_t>* recordStep) {
    CommitPlan plan;
    plan.restore = true;
    // Counts down to 0 without wrapping: three steps are visited as 2, 1, 0. The reverse order
    // removes added files before the added folder that holds them.
    for (std::size_t index = installation.steps.size(); index-- > 0;) {
        const CommitStep& step = installation.steps[index];
        if (IsRecord(step)) {
            *recordStep = index;
            // The old record is not simply put back, because the new one also has to name the
            // release stepped back from.
            continue;
        }
        if (step.kind == StepKind::File) {
            // A file in the backup under this step number means that the step replaced something;
            // none means that it added the file.
            if (ExaminePath(BackupAsidePath(programFolder, index)) != PathKind::Missing) {
                // The last value is the step's number in the installation, under which the backup
                // holds the file, not its place in the new plan.
                plan.steps.push_back({StepKind::File, step.components, index});
            } else {
                plan.steps.push_back({StepKind::Remove, step.components});
            }
        } else if (step.kind == StepKind::Folder &&
                   ExaminePath(BackupStagedPath(programFolder, index)) == PathKind::Missing) {
            // Moved in by the installation: it did not exist before.
            plan.steps.push_back({StepKind::RemoveFolder, step.components});
        }
    }
    return plan;
}

}  // namespace

bool RestorePreviousVersion(UpdateJob* job, std::string* failureReason) {
    ShowText(*job, window::UpdateStep::Restoring);
    const std::string& folder = job->programFolder;
    try {
        // Has to come before the backup is read, so that the plan is not built on a half-finished
        // commit.
        RecoverInterruptedCommit(folder);
        const CommitPlan installation = ReadBackupPlan(folder);
        std::optional<std::size_t> recordStep;
        CommitPlan plan = ReturnPlan(folder, installation, &recordStep);

        // Stays empty when the installation wrote no record or replaced none.
        ReleaseRecord previous;
        if (recordStep) {
            if (const auto text = ReadReleaseRecordText(BackupAsidePath(folder, *recordStep))) {
                previous = ParseReleaseRecord(*text);
            }
        }
        const ReleaseRecord current = ReadFullReleaseRecord(folder);
        const ReleaseRecord written{previous.installed, current.installed};
        // With neither release known there is nothing to write, and the step removes the record
        // instead.
        const CommitStep record{written.installed || written.declined ? StepKind::File
                                                                      : StepKind::Remove,
                                {std::string(kReleaseRecordName)}};
        plan.steps.push_back(record);

        CreateStagingArea(folder);
        try {
            if (record.kind == StepKind::File) {
                const std::string text = FormatReleaseRecord(written);
                // The staged file is numbered by its step's place in this plan, so the record step
                // must already have been added. The other File steps take their content from the
                // backup.
                const auto staged = NewFile::CreateAt(StagedPath(folder, plan.steps.size() - 1));
                staged->Write(text.data(), text.size());
                staged->SetMetadata(EntryMetadata{});
                staged->Keep();
            }
            for (const CommitStep& step : plan.steps) {
                if (step.kind == StepKind::File) {
                    // Targets of File steps are checked before CommitStaged starts, so a refusal
                    // here comes before the program folder's files are moved.
                    RequireMovable(StepTarget(folder, step));
                }
            }
        } catch (...) {
            // Covers only the preparation. CommitStaged runs outside this block, so the staging
            // area is not removed here once a commit has begun.
            RemoveStagingArea(folder);
            throw;
        }
        CommitStaged(folder, plan);
    } catch (const PackageError& error) {
        if (failureReason != nullptr) {
            *failureReason = error.what();
        }
        // A missing backup gets its own text, since nothing went wrong: there is just no version
        // to return to.
        ShowText(*job, error.Kind() == FailureKind::NoBackup ? window::UpdateStep::NoPreviousVersion
                                                            : window::UpdateStep::RestoreFailed);
        return false;
    } catch (const std::exception& error) {
        if (failureReason != nullptr) {
            *failureReason = error.what();
        }
        ShowText(*job, window::UpdateStep::RestoreFailed);
        return false;
    }
    ShowText(*job, window::UpdateStep::RestoreDone);
    return true;
}

// On failure the status bar is left alone and no finish notice goes out; RestorePreviousVersion
// has already shown the outcome.
unsigned RunRestorePrevious(UpdateJob* job) {
    if (!RestorePreviousVersion(job)) {
        return 0;
    }
    if (job->statusBar != nullptr) {
        job->statusBar->Hide();
    }
    // The worker's last use of the job record.
    if (job->dialogWindow != nullptr) {
        job->dialogWindow->SendUpdateFinished();
    }
    return 1;
}

}  // namespace arvendel::sequence
