/*
 * Carries out a list of numbered steps on a program folder by renaming, and keeps enough on disk
 * to reverse or complete the work after an interruption. FormatPlan turns the list into text,
 * which is stored both as the journal and beside the staged items; ParsePlan reads either back.
 * CommitStaged runs BeginCommit, ApplyStep for each step and CompleteCommit, while
 * RecoverInterruptedCommit picks up from the journal's last line: "open" leads to UndoAll, "done"
 * to Finish. Both hold one process-wide mutex. How far a step got is never recorded but worked out
 * from which paths exist, so the order of renames, flushes and removals matters.
 */
#include "folder_commit.h"

#include <memory>
#include <mutex>
#include <span>

#include "file_layer.h"
#include "hex_text.h"
#include "package_error.h"

namespace arvendel::sequence {

namespace {

// Held from a commit's journal to its end, and by a recovery.
std::mutex& CommitMutex() {
    // Never destroyed: HoldCommits keeps it locked until the process ends.
    static std::mutex* const mutex = new std::mutex;
    return *mutex;
}

// ParsePlan compares the first line with this whole text, so changing it makes journals and backup
// plans already on disk unreadable.
constexpr std::string_view kPlanHeader = "Arvendel commit 1";
// A plan of 100,000 steps with long names stays below this.
constexpr std::size_t kPlanLimit = 64u << 20;

// Trailing separators of either kind are dropped first, so "dir" and "dir/" give the same path. A
// folder made of separators alone shrinks to nothing and gets a single one back.
std::string Join(std::string folder, std::string_view name) {
    while (!folder.empty() && (folder.back() == '/' || folder.back() == '\\')) {
        folder.pop_back();
    }
    folder += kPathSeparator;
    folder += name;
    return folder;
}

std::string StagingPath(const std::string& programFolder, std::string_view part) {
    return Join(ReservedPath(programFolder, kStagingName), part);
}

std::string BackupPath(const std::string& programFolder, std::string_view part) {
    return Join(ReservedPath(programFolder, kBackupName), part);
}

// The letters are part of the stored format and must match the switch in ParsePlan. A value
// outside the enumeration becomes '?', which ParsePlan rejects.
char KindLetter(StepKind kind) {
    switch (kind) {
        case StepKind::Folder: return 'F';
        case StepKind::File: return 'f';
        case StepKind::Remove: return 'r';
        case StepKind::RemoveFolder: return 'd';
    }
    return '?';
}

bool Exists(const std::string& path) {
    return ExaminePath(path) != PathKind::Missing;
}

// Where the item that step `index` moves in waits until then.
std::string SourcePath(const std::string& programFolder, const CommitStep& step,
                       std::size_t index) {
    // With fromBackup 7 the item is number 7 in the backup's "old" folder: the file that step 7 of
    // the installation moved aside before its staging area became the backup.
    return step.fromBackup == kStagedHere ? StagedPath(programFolder, index)
                                          : BackupAsidePath(programFolder, step.fromBackup);
}

// Takes back what step `index` did, from whatever state the step was left in:
// not begun, the old target moved aside, or done. Safe to repeat.
void UndoStep(const std::string& programFolder, const CommitPlan& plan, std::size_t index) {
    const CommitStep& step = plan.steps[index];
    const std::string target = StepTarget(programFolder, step);
    const std::string aside = AsidePath(programFolder, index);
    // For a file that was replaced there are three states. Source and target both present: not
    // begun, nothing moves. Source present, target missing: only the aside file goes back. Source
    // missing, target present: the new file returns to its source first, which frees the name for
    // the old one. A folder that already existed keeps its staged twin at the source, so it is
    // left alone.
    if (step.kind == StepKind::File || step.kind == StepKind::Folder) {
        const std::string source = SourcePath(programFolder, step, index);
        if (!Exists(source) && Exists(target)) {
            MovePath(target, source);
        }
    }
    // Removal steps use only this part, as they have no source. A target that still exists is
    // never overwritten here.
    if (Exists(aside) && !Exists(target)) {
        MovePath(aside, target);
    }
}

void UndoAll(const std::string& programFolder, const CommitPlan& plan, std::size_t count) {
    // A count of 3 visits 2, 1, 0, and a count of 0 visits nothing. Going backwards takes files
    // out of a new folder before the folder itself, and puts a removed folder back before the
    // files that belong in it.
    for (std::size_t index = count; index-- > 0;) {
        UndoStep(programFolder, plan, index);
    }
}

// Writes the journal in the staging area and renames it over its place,
// flushed: it is either the whole old one or the whole new one. A run killed
// while writing it leaves the unfinished file in the staging area, which the
// next start removes, and nothing in the program folder.
void WriteJournal(const std::string& programFolder, const CommitPlan& plan, bool complete) {
    const std::string path = ReservedPath(programFolder, kJournalName);
    const std::string text = FormatPlan(plan, complete);
    const std::unique_ptr<NewFile> journal =
        NewFile::CreateBeside(StagingPath(programFolder, kJournalName));
    journal->Write(text.data(), text.size());
    journal->MoveOver(path);
    // The rename is a change to the program folder, so that folder is flushed too before the
    // caller goes on to steps or cleanup that rely on the journal.
    FlushFolder(programFolder);
}

// After the last rename: the replaced files become the backup (or, after a
// return, the backup is used up), then the journal goes. Safe to repeat.
void Finish(const std::string& programFolder, const CommitPlan& plan) {
    const std::string staging = ReservedPath(programFolder, kStagingName);
    const std::string backup = ReservedPath(programFolder, kBackupName);
    // In the installation branch a missing staging area means an earlier run already renamed it to
    // the backup. Removing the backup in that case would destroy the new one, hence the check
    // before RemoveTree.
    if (plan.restore) {
        RemoveTree(staging);
        RemoveTree(backup);
    } else if (Exists(staging)) {
        RemoveTree(backup);
        MovePath(staging, backup);
    }
    // The journal is what makes a later start repeat this work, so the changes above are flushed
    // before it is removed.
    FlushFolder(programFolder);
    RemoveFile(ReservedPath(programFolder, kJournalName));
    FlushFolder(programFolder);
}

}  // namespace

std::string ReservedPath(const std::string& programFolder, std::string_view name) {
    return Join(programFolder, name);
}

std::string StagedPath(const std::string& programFolder, std::size_t index) {
    return Join(StagingPath(programFolder, "new"), std::to_string(index));
}

std::string AsidePath(const std::string& programFolder, std::size_t index) {
    return Join(StagingPath(programFolder, "old"), std::to_string(index));
}

std::string BackupStagedPath(const std::string& programFolder, std::size_t index) {
    return Join(BackupPath(programFolder, "new"), std::to_string(index));
}

std::string BackupAsidePath(const std::string& programFolder, std::size_t index) {
    return Join(BackupPath(programFolder, "old"), std::to_string(index));
}

std::string StepTarget(const std::string& programFolder, const CommitStep& step) {
    std::string path = programFolder;
    for (const std::string& component : step.components) {
        path = Join(std::move(path), component);
    }
    return path;
}

// This also wipes the "old" folder, which after an interrupted commit can hold the only copies of
// replaced files. RecoverInterruptedCommit therefore has to come first, and staging of new items
// after.
void CreateStagingArea(const std::string& programFolder) {
    const std::string staging = ReservedPath(programFolder, kStagingName);
    RemoveTree(staging);
    CreateFolder(staging);
    CreateFolder(StagingPath(programFolder, "new"));
    CreateFolder(StagingPath(programFolder, "old"));
}

void RemoveStagingArea(const std::string& programFolder) {
    RemoveTree(ReservedPath(programFolder, kStagingName));
}

std::string FormatPlan(const CommitPlan& plan, bool complete) {
    std::string text(kPlanHeader);
    text += plan.restore ? "\nrestore\n" : "\ninstall\n";
    for (const CommitStep& step : plan.steps) {
        std::string joined;
        for (const std::string& component : step.components) {
            joined += (joined.empty() ? "" : "/") + component;
        }
        text += KindLetter(step.kind);
        text += ' ';
        // Hex keeps blanks and line breaks in names from being taken for the format's own. A file
        // step for "ab" that takes number 7 from the backup becomes "f 6162 7".
        text += FormatHex(std::span(reinterpret_cast<const unsigned char*>(joined.data()),
                                    joined.size()));
        if (step.fromBackup != kStagedHere) {
            text += ' ' + std::to_string(step.fromBackup);
        }
        text += '\n';
    }
    text += complete ? "done\n" : "open\n";
    return text;
}

// Accepts just the layout that FormatPlan writes and throws on anything else. The output flag is
// set only when the whole text has been accepted.
CommitPlan ParsePlan(std::string_view text, bool* complete) {
    const auto fail = [] {
        return PackageError(FailureKind::DamagedPackage, "the installation journal is damaged");
    };
    const auto nextLine = [&text, &fail] {
        // Every line needs its line break, including the last, so a text cut off in the middle of
        // a line is refused.
        const std::size_t end = text.find('\n');
        if (end == std::string_view::npos) {
            throw fail();
        }
        const std::string_view line = text.substr(0, end);
        text.remove_prefix(end + 1);
        return line;
    };
    if (nextLine() != kPlanHeader) {
        throw fail();
    }
    CommitPlan plan;
    const std::string_view kind = nextLine();
    if (kind != "install" && kind != "restore") {
        throw fail();
    }
    plan.restore = kind == "restore";
    for (;;) {
        std::string_view line = nextLine();
        if (line == "done" || line == "open") {
            // Nothing may follow the closing line.
            if (!text.empty()) {
                throw fail();
            }
            *complete = line == "done";
            return plan;
        }
        if (line.size() < 3 || line[1] != ' ') {
            throw fail();
        }
        CommitStep step;
        switch (line[0]) {
            case 'F': step.kind = StepKind::Folder; break;
            case 'f': step.kind = StepKind::File; break;
            case 'r': step.kind = StepKind::Remove; break;
            case 'd': step.kind = StepKind::RemoveFolder; break;
            default: throw fail();
        }
        line.remove_prefix(2);
        const std::size_t blank = line.find(' ');
        const std::string_view digits = line.substr(0, blank);
        if (blank != std::string_view::npos) {
            const std::string_view number = line.substr(blank + 1);
            // Nine digits at most means 999,999,999 at most, which fits an unsigned long even
            // where that has 32 bits, so std::stoul cannot overflow.
            if (number.empty() || number.size() > 9 ||
                number.find_first_not_of("0123456789") != std::string_view::npos) {
                throw fail();
            }
            step.fromBackup = std::stoul(std::string(number));
        }
        const auto bytes = ParseHex(digits, digits.size() / 2);
        if (!bytes || bytes->empty()) {
            throw fail();
        }
        const std::string joined(bytes->begin(), bytes->end());
        for (std::size_t start = 0;;) {
            const std::size_t slash = joined.find('/', start);
            // For the last component the search gives npos, and substr cuts the oversized length
            // down to the rest of the text.
            std::string component = joined.substr(start, slash - start);
            // Empty and dot components are refused because StepTarget appends each component to
            // the program folder as it stands.
            if (component.empty() || component == "." || component == "..") {
                throw fail();
            }
            step.components.push_back(std::move(component));
            if (slash == std::string::npos) {
                break;
            }
            start = slash + 1;
        }
        plan.steps.push_back(std::move(step));
    }
}

CommitPlan ReadBackupPlan(const std::string& programFolder) {
    const std::optional<std::string> text =
        ReadSmallFile(BackupPath(programFolder, "plan"), kPlanLimit);
    if (!text) {
        throw PackageError(FailureKind::NoBackup, "there is no previous version to go back to");
    }
    bool complete = false;
    CommitPlan plan = ParsePlan(*text, &complete);
    // A usable backup comes from an installation, whose plan BeginCommit stores marked as done. A
    // plan marked as a return cannot serve as one.
    if (!complete || plan.restore) {
        throw PackageError(FailureKind::NoBackup, "the backup of the previous version is damaged");
    }
    return plan;
}

void ApplyStep(const std::string& programFolder, const CommitPlan& plan, std::size_t index) {
    const CommitStep& step = plan.steps[index];
    const std::string target = StepTarget(programFolder, step);
    const PathKind existing = ExaminePath(target);
    switch (step.kind) {
        case StepKind::Folder:
            // When the folder is already there the staged one stays unused, which is how UndoStep
            // later knows not to touch the existing folder.
            if (existing == PathKind::Missing) {
                MovePath(SourcePath(programFolder, step, index), target);
            } else if (existing != PathKind::Folder) {
                throw PackageError(FailureKind::WrongKind,
                                   "cannot make the folder " + target + ": a file is there",
                                   target);
            }
            return;
        case StepKind::File: {
            if (existing == PathKind::Folder) {
                throw PackageError(FailureKind::WrongKind,
                                   "cannot replace " + target + ": it is a folder", target);
            }
            const std::string aside = AsidePath(programFolder, index);
            if (existing != PathKind::Missing) {
                MovePath(target, aside);
            }
            try {
                MovePath(SourcePath(programFolder, step, index), target);
            } catch (...) {
                // CommitStaged does not undo the step that threw, so the old file has to be put
                // back here.
                if (existing != PathKind::Missing) {
                    MovePath(aside, target);
                }
                throw;
            }
            return;
        }
        case StepKind::Remove:
            // A target that is missing or is a folder is passed over without an error; the step
            // then counts as done and its undo finds nothing aside.
            if (existing != PathKind::Missing && existing != PathKind::Folder) {
                MovePath(target, AsidePath(programFolder, index));
            }
            return;
        case StepKind::RemoveFolder:
            // A folder that still holds something, such as files the plan does not name, stays
            // where it is.
            if (existing == PathKind::Folder && IsEmptyFolder(target)) {
                MovePath(target, AsidePath(programFolder, index));
            }
            return;
    }
}

void BeginCommit(const std::string& programFolder, const CommitPlan& plan) {
    // The plan travels with the staging area into the backup, for a return.
    const std::string text = FormatPlan(plan, true);
    const std::unique_ptr<NewFile> copy = NewFile::CreateAt(StagingPath(programFolder, "plan"));
    copy->Write(text.data(), text.size());
    copy->Keep();
    // One flush of every staged file and name, then the journal: whatever
    // the journal names is on disk before the first rename.
    if (!FlushVolume(programFolder)) {
        FlushFile(StagingPath(programFolder, "plan"));
        // Without a volume flush, the files staged for this commit are flushed one by one. Those
        // taken from the backup are left out, since this commit did not write them.
        for (std::size_t index = 0; index < plan.steps.size(); ++index) {
            const std::string source = SourcePath(programFolder, plan.steps[index], index);
            if (plan.steps[index].kind == StepKind::File && plan.steps[index].fromBackup == kStagedHere &&
                ExaminePath(source) == PathKind::File) {
                FlushFile(source);
            }
        }
    }
    WriteJournal(programFolder, plan, false);
}

void CompleteCommit(const std::string& programFolder, const CommitPlan& plan) {
    // The flush comes before the journal turns from open to done, because from then on recovery no
    // longer undoes the renames but discards what an undo would need.
    FlushVolume(programFolder);
    WriteJournal(programFolder, plan, true);
    Finish(programFolder, plan);
}

// The mutex is not recursive: after this call, CommitStaged and RecoverInterruptedCommit block, so
// the calling thread must not use them either.
void HoldCommits() {
    // Never released: the process ends soon after.
    CommitMutex().lock();
}

void CommitStaged(const std::string& programFolder, const CommitPlan& plan) {
    const std::lock_guard lock(CommitMutex());
    std::size_t done = 0;
    try {
        BeginCommit(programFolder, plan);
        // The counter holds the number of finished steps. If step 3 throws it is 3, and steps 2, 1
        // and 0 are undone; if BeginCommit throws it is 0 and only the cleanup runs.
        for (; done < plan.steps.size(); ++done) {
            ApplyStep(programFolder, plan, done);
        }
    } catch (...) {
        // A failed undo leaves the journal: the next start tries again.
        UndoAll(programFolder, plan, done);
        FlushVolume(programFolder);
        // The journal must go before the staging area. With an open journal and no staged items,
        // UndoStep would see a missing source and a present target, and take the restored old file
        // for the new one.
        RemoveFile(ReservedPath(programFolder, kJournalName));
        RemoveStagingArea(programFolder);
        throw;
    }
    // Outside the try block, so a failure here undoes nothing. The journal stays open or done, and
    // the next recovery undoes or finishes accordingly.
    CompleteCommit(programFolder, plan);
}

Recovery RecoverInterruptedCommit(const std::string& programFolder) {
    const std::lock_guard lock(CommitMutex());
    const std::string journalPath = ReservedPath(programFolder, kJournalName);
    const std::optional<std::string> journal = ReadSmallFile(journalPath, kPlanLimit);
    if (!journal) {
        // A journal that exists but cannot be read stops everything: the staging area may hold the
        // old files and must not be removed as a leftover.
        if (Exists(journalPath)) {
            throw PackageError("cannot read the installation journal " + journalPath);
        }
        if (Exists(ReservedPath(programFolder, kStagingName))) {
            RemoveStagingArea(programFolder);
            return Recovery::StagingRemoved;
        }
        return Recovery::Nothing;
    }
    bool complete = false;
    const CommitPlan plan = ParsePlan(*journal, &complete);
    if (complete) {
        Finish(programFolder, plan);
        return Recovery::Finished;
    }
    // The journal does not say how far the commit came, so all steps are passed and UndoStep finds
    // out which of them did anything.
    UndoAll(programFolder, plan, plan.steps.size());
    FlushVolume(programFolder);
    RemoveFile(journalPath);
    RemoveStagingArea(programFolder);
    FlushFolder(programFolder);
    return Recovery::Undone;
}

// Every exception has to be caught, since one leaving a noexcept function would end the program.
void RecoverAtStart(const std::string& programFolder) noexcept {
    try {
        RecoverInterruptedCommit(programFolder);
    } catch (...) {
        // The journal stays for the installation step, which reports it.
    }
}

}  // namespace arvendel::sequence
