#include "window_lifetime.h"

namespace arvendel::app {

void WindowLifetime::SetPoster(Poster poster) {
    std::lock_guard lock(mutex_);
    poster_ = std::move(poster);
}

bool WindowLifetime::Closing() const {
    std::lock_guard lock(mutex_);
    return closing_;
}

void WindowLifetime::Close() {
    {
        std::lock_guard lock(mutex_);
        closing_ = true;
        poster_ = nullptr;
    }
    changed_.notify_all();
}

bool WindowLifetime::Post(Task task) {
    // The lock is held while posting so that Close cannot let the window go
    // between the check and the post.
    std::lock_guard lock(mutex_);
    if (closing_ || !poster_) {
        return false;
    }
    poster_(std::move(task));
    return true;
}

void WindowLifetime::Call(Task task) {
    auto done = std::make_shared<bool>(false);
    auto self = shared_from_this();
    const bool posted = Post([self, done, task = std::move(task)] {
        task();
        {
            std::lock_guard lock(self->mutex_);
            *done = true;
        }
        self->changed_.notify_all();
    });
    if (!posted) {
        return;
    }
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return *done || closing_; });
}

}  // namespace arvendel::app
