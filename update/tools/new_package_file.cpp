// A new package written beside its target through the program folder's file
// layer, so the tool and Update write files the same way.
#include <memory>

#include "file_layer.h"
#include "new_package_file.h"

namespace arvendel::tools {

namespace {

class LayerPackageFile : public NewPackageFile {
  public:
    LayerPackageFile(std::unique_ptr<sequence::NewFile> file, std::string targetPath)
        : file_(std::move(file)), targetPath_(std::move(targetPath)) {}

    std::uint64_t Size() const override { return file_->Size(); }
    void ReadAt(std::uint64_t offset, void* buffer, std::size_t size) override {
        file_->ReadAt(offset, buffer, size);
    }
    void WriteAt(std::uint64_t offset, const void* data, std::size_t size) override {
        file_->WriteAt(offset, data, size);
    }
    void Truncate(std::uint64_t size) override { file_->Truncate(size); }
    void Flush() override { file_->Flush(); }
    FileIdentity Identity() const override { return file_->Identity(); }
    void Commit() override { file_->MoveOver(targetPath_); }

  private:
    std::unique_ptr<sequence::NewFile> file_;
    std::string targetPath_;
};

}  // namespace

std::unique_ptr<NewPackageFile> CreatePackageBeside(const std::string& targetPath) {
    return std::make_unique<LayerPackageFile>(sequence::NewFile::CreateBeside(targetPath),
                                              targetPath);
}

}  // namespace arvendel::tools
