#include "target_file.h"

#include <cstring>
#include <new>

namespace arvendel::transfer {

TargetFile::~TargetFile() {
    Close();
}

bool TargetFile::Open(const std::string& path) {
    Close();
    block_.reset(new (std::nothrow) char[kWriteBlock]);
    if (!block_) {
        return false;
    }
    handle_ = platform_file::OpenForWriting(path);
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
    std::memcpy(block_.get() + filled_, data, size);
    filled_ += size;
    return true;
}

bool TargetFile::Flush() {
    const std::size_t size = filled_;
    filled_ = 0;
    return size == 0 || platform_file::WriteAll(handle_, block_.get(), size);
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
