// The dialog's own message boxes in tests: each text is kept, none is shown.
#pragma once

#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "dialog_controls.h"

namespace arvendel::app::tests {

class RecordedMessageBoxes : public PlatformMessageBox {
  public:
    void Show(std::string_view text) override {
        std::lock_guard lock(mutex_);
        texts_.emplace_back(text);
    }
    std::vector<std::string> Texts() const {
        std::lock_guard lock(mutex_);
        return texts_;
    }

  private:
    mutable std::mutex mutex_;
    std::vector<std::string> texts_;
};

}  // namespace arvendel::app::tests
