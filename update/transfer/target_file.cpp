#include "target_file.h"

#include <cstring>
#include <new>

namespace arvendel::transfer {

TargetFile::~TargetFile() {
    Close();
}

bool TargetFile::Open(const std::string& path) {
    return OpenAt(path, 0);
}

bool TargetFile::OpenAt(const std::string& path, std::uint64_t offset) {
    Close();
    block_.reset(new (std::nothrow) char[kWriteBlock + kPage]);
    start_ = nullptr;
    if (!block_) {
        return false;
    }
    handle_ = offset == 0 ? platform_file::OpenForWriting(path)
                          : platform_file::OpenForContinuing(path, offset);
    return IsOpen();
}

bool TargetFile::Write(const char* data, std::size_t size) {
    if (!IsOpen()) {
        return false;
    }
    if (filled_ + size > kWriteBlock) {
        if (!Flush()) {
            return false;
        }
        if (size >= kWriteBlock) {
            return platform_file::WriteAll(handle_, data, size);
        }
    }
    if (start_ == nullptr) {
        // The engine reads every piece into the same place. When the block
        // lies at the same offset within a page as that place, every copy
        // stalls on false store-to-load dependencies (4K aliasing) and costs
        // about twice as much; half a page apart it runs at full speed.
        const auto source = reinterpret_cast<std::uintptr_t>(data) % kPage;
        const auto block = reinterpret_cast<std::uintptr_t>(block_.get()) % kPage;
        start_ = block_.get() + (source + kPage / 2 + kPage - block) % kPage;
    }
    std::memcpy(start_ + filled_, data, size);
    filled_ += size;
    return true;
}

bool TargetFile::Flush() {
    const std::size_t size = filled_;
    filled_ = 0;
    return size == 0 || platform_file::WriteAll(handle_, start_, size);
}

bool TargetFile::Close() {
    if (!IsOpen()) {
        return true;
    }
    const bool flushed = Flush();
    const bool closed = platform_file::Close(handle_);
    handle_ = platform_file::kNoHandle;
    return flushed && closed;
}

}  // namespace arvendel::transfer
