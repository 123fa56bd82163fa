// All or nothing for the program folder. What is to change is staged first in
// a staging area inside the program folder (so on its volume), then committed
// by renames only: each existing target moved aside, the staged item moved
// into its place. A failed step undoes every earlier one in reverse order. A
// journal, written and flushed before the first rename, lets the next start
// finish or undo a commit that was cut off. The replaced files stay in a
// backup of the previous version until the next successful installation.
//
// Staged items and moved-aside ones are named by their step's number
// ("Arvendel.staging/new/7", ".../old/7"), so the staging area holds no
// folders of the package and no long names.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "release_record.h"

namespace arvendel::sequence {

// Names in the program folder that belong to the installation: no entry of a
// package may take them.
inline constexpr std::string_view kStagingName = "Arvendel.staging";
inline constexpr std::string_view kJournalName = "Arvendel.journal";
inline constexpr std::string_view kBackupName = "Arvendel.previous";
// With the release record, the names a package entry may not take.
inline constexpr std::string_view kReservedNames[] = {kReleaseRecordName, kJournalName,
                                                      kStagingName, kBackupName};

enum class StepKind {
    // A folder the new version needs: moved in when it is missing.
    Folder,
    // A file: the existing one moved aside, the staged one moved in.
    File,
    // A file taken away: moved aside, nothing moved in.
    Remove,
    // A folder taken away when it is empty.
    RemoveFolder,
};

inline constexpr std::size_t kStagedHere = static_cast<std::size_t>(-1);

struct CommitStep {
    StepKind kind = StepKind::File;
    // Below the program folder, never empty.
    std::vector<std::string> components;
    // A file that a return to the previous version takes straight from the
    // backup: the number of the installation's step that moved it aside.
    // kStagedHere: staged in the staging area under this step's number.
    std::size_t fromBackup = kStagedHere;
};

struct CommitPlan {
    // An installation keeps what it replaced as the new backup; a return to
    // the previous version uses the backup up.
    bool restore = false;
    std::vector<CommitStep> steps;
};

// Paths of the program folder's reserved places.
std::string ReservedPath(const std::string& programFolder, std::string_view name);
// The staged item of step `index`, and the place its target is moved aside to.
std::string StagedPath(const std::string& programFolder, std::size_t index);
std::string AsidePath(const std::string& programFolder, std::size_t index);
// The same places in the backup, once an installation has finished.
std::string BackupStagedPath(const std::string& programFolder, std::size_t index);
std::string BackupAsidePath(const std::string& programFolder, std::size_t index);
// A target below the program folder.
std::string StepTarget(const std::string& programFolder, const CommitStep& step);

// Creates an empty staging area, whatever an earlier run left there.
// PackageError when it cannot be made (a folder that cannot be written).
void CreateStagingArea(const std::string& programFolder);
// Removes the staging area with all it holds.
void RemoveStagingArea(const std::string& programFolder);

// The plan as the journal and the backup hold it, and back; PackageError for
// a text that is no plan.
std::string FormatPlan(const CommitPlan& plan, bool complete);
CommitPlan ParsePlan(std::string_view text, bool* complete);

// The plan that the backup of the previous version was made by; PackageError
// (kind NoBackup) when there is none.
CommitPlan ReadBackupPlan(const std::string& programFolder);

// Commits a fully staged plan: journal, flush, renames. PackageError when a
// step fails, after every earlier step has been undone and the journal
// removed. Then the backup is replaced (an installation) or used up (a
// return) and the staging area and the journal go.
void CommitStaged(const std::string& programFolder, const CommitPlan& plan);

// CommitStaged in its three parts. Begin: the plan beside the staged items,
// one flush, the journal. Then each step in order; a step that fails leaves
// nothing of itself done. Complete: the renames flushed, the journal marked
// done, the backup replaced or used up, the journal removed.
void BeginCommit(const std::string& programFolder, const CommitPlan& plan);
void ApplyStep(const std::string& programFolder, const CommitPlan& plan, std::size_t index);
void CompleteCommit(const std::string& programFolder, const CommitPlan& plan);

// Waits until a commit (or its undo) that runs has ended, and keeps every
// later one from beginning: the program calls it before it starts the host,
// which then never starts on a folder half committed.
void HoldCommits();

// What a start of Update found of an earlier run.
enum class Recovery {
    // Nothing was left.
    Nothing,
    // A staging area without a journal: removed.
    StagingRemoved,
    // A commit that was cut off: undone, the old version is back.
    Undone,
    // A commit that had ended but not been tidied up: finished.
    Finished,
};

// Finishes or undoes what an interrupted run left, before anything else.
// PackageError when that fails; the journal then stays for the next start.
Recovery RecoverInterruptedCommit(const std::string& programFolder);

// The same at the program's start, before its window: even a window closed
// before any installation began must not start the host on a folder that a
// killed run left half committed. A failure is left where it is; the
// installation step meets it again and says why.
void RecoverAtStart(const std::string& programFolder) noexcept;

}  // namespace arvendel::sequence
