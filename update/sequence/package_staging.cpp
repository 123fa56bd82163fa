#include "package_staging.h"

#include <memory>

#include "entry_name_encoding.h"
#include "entry_path.h"
#include "file_layer.h"
#include "package_error.h"

namespace arvendel::sequence {

namespace {

constexpr std::uint32_t kUnixTypeMask = 0170000;
constexpr std::uint32_t kUnixDirectory = 0040000;

bool IsFolderEntry(const ZipEntry& entry, const EntryPath& path) {
    if ((entry.externalAttributes & kAttributeDirectory) != 0 || path.namesFolder) {
        return true;
    }
    return entry.hostSystem == kHostUnix &&
           ((entry.externalAttributes >> 16) & kUnixTypeMask) == kUnixDirectory;
}

std::string Joined(const std::vector<std::string>& components, std::size_t count) {
    std::string joined;
    for (std::size_t i = 0; i < count; ++i) {
        joined += (i == 0 ? "" : "/") + components[i];
    }
    return joined;
}

PackageError NotAFolder(const std::string& target) {
    return PackageError(FailureKind::WrongKind,
                        "cannot make the folder " + target + ": something else is there", target);
}

}  // namespace

PackageStaging::PackageStaging(std::string programFolder)
    : programFolder_(std::move(programFolder)) {}

std::size_t PackageStaging::AddStep(StepKind kind, const std::vector<std::string>& components) {
    const std::size_t index = plan_.steps.size();
    plan_.steps.push_back({kind, components});
    stepByPath_[Joined(components, components.size())] = index;
    return index;
}

std::size_t PackageStaging::StageFolders(const std::vector<std::string>& components,
                                         std::size_t count) {
    std::size_t index = kStagedHere;
    for (std::size_t length = 1; length <= count; ++length) {
        const auto known = stepByPath_.find(Joined(components, length));
        const std::vector<std::string> prefix(components.begin(), components.begin() + length);
        if (known != stepByPath_.end()) {
            if (plan_.steps[known->second].kind != StepKind::Folder) {
                throw NotAFolder(StepTarget(programFolder_, plan_.steps[known->second]));
            }
            index = known->second;
            continue;
        }
        const CommitStep step{StepKind::Folder, prefix};
        const PathKind existing = ExaminePath(StepTarget(programFolder_, step));
        if (existing != PathKind::Missing && existing != PathKind::Folder) {
            throw NotAFolder(StepTarget(programFolder_, step));
        }
        index = AddStep(StepKind::Folder, prefix);
        CreateFolder(StagedPath(programFolder_, index));
    }
    return index;
}

std::size_t PackageStaging::FileStep(const std::vector<std::string>& components) {
    StageFolders(components, components.size() - 1);
    const CommitStep step{StepKind::File, components};
    const std::string target = StepTarget(programFolder_, step);
    const auto known = stepByPath_.find(Joined(components, components.size()));
    if (known != stepByPath_.end()) {
        if (plan_.steps[known->second].kind != StepKind::File) {
            throw PackageError(FailureKind::WrongKind,
                               "cannot replace " + target + ": the package makes it a folder",
                               target);
        }
        // A later entry of the same name wins, as it would overwrite.
        RemoveFile(StagedPath(programFolder_, known->second));
        return known->second;
    }
    RequireMovable(target);
    return AddStep(StepKind::File, components);
}

void PackageStaging::StageEntry(ZipArchive& archive, std::size_t index,
                                std::vector<char>& buffer) {
    const ZipEntry& entry = archive.Entry(index);
    const std::string name = NativeEntryName(entry.name, (entry.flags & kFlagUtf8Name) != 0);
    const EntryPath path = RelativeEntryPath(name);
    const EntryMetadata metadata{entry.dosDate, entry.dosTime, entry.externalAttributes,
                                 entry.hostSystem};

    if (IsFolderEntry(entry, path)) {
        if (!path.components.empty()) {
            const std::size_t step = StageFolders(path.components, path.components.size());
            ApplyFolderMetadata(StagedPath(programFolder_, step), metadata);
        }
        return;
    }
    if (path.components.empty()) {
        throw PackageError(FailureKind::DamagedPackage,
                           "damaged archive: the entry \"" + name + "\" names no file");
    }

    const std::unique_ptr<EntryDataReader> data = archive.OpenEntryData(index);
    const std::size_t step = FileStep(path.components);
    const std::unique_ptr<NewFile> output = NewFile::CreateAt(StagedPath(programFolder_, step));
    buffer.resize(kOutputBlockSize);
    for (;;) {
        const std::size_t count = data->ReadBlock(buffer.data(), buffer.size());
        output->Write(buffer.data(), count);
        if (count < buffer.size()) {
            break;
        }
    }
    output->SetMetadata(metadata);
    output->Keep();
}

void PackageStaging::StageFolderEntry(const std::string& name, const EntryMetadata& metadata) {
    const EntryPath path = RelativeEntryPath(name);
    if (!path.components.empty()) {
        const std::size_t step = StageFolders(path.components, path.components.size());
        ApplyFolderMetadata(StagedPath(programFolder_, step), metadata);
    }
}

std::pair<std::uint64_t, Sha256Digest> PackageStaging::StageCopiedFile(const std::string& name,
                                                                 const EntryMetadata& metadata,
                                                                 const std::string& from) {
    const EntryPath path = RelativeEntryPath(name);
    if (path.components.empty() || path.namesFolder) {
        throw PackageError(FailureKind::DamagedPackage,
                           "damaged package: the entry \"" + name + "\" names no file");
    }
    const std::size_t step = FileStep(path.components);
    const std::unique_ptr<NewFile> output = NewFile::CreateAt(StagedPath(programFolder_, step));
    Sha256 digest;
    std::uint64_t size = 0;
    if (!ReadFileBlocks(from, [&](const char* data, std::size_t count) {
            output->Write(data, count);
            digest.Add(data, count);
            size += count;
        })) {
        throw PackageError("cannot read the fetched entry " + from);
    }
    output->SetMetadata(metadata);
    output->Keep();
    return {size, digest.Finish()};
}

void PackageStaging::StageFile(const std::string& name, const std::string& text) {
    const std::size_t step = FileStep({name});
    const std::unique_ptr<NewFile> output = NewFile::CreateAt(StagedPath(programFolder_, step));
    output->Write(text.data(), text.size());
    output->SetMetadata(EntryMetadata{});
    output->Keep();
}

void PackageStaging::StageRemoval(const std::string& name) {
    const std::vector<std::string> components{name};
    const std::string target = StepTarget(programFolder_, CommitStep{StepKind::Remove, components});
    if (stepByPath_.contains(name) || ExaminePath(target) != PathKind::File) {
        return;
    }
    RequireMovable(target);
    AddStep(StepKind::Remove, components);
}

}  // namespace arvendel::sequence
