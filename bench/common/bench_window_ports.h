// The window as the benchmark programs see it: every operation is taken and
// nothing is kept, so that only the work itself is measured; a failure's
// reason and the engine's message boxes go to standard error.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string_view>

#include "window_ports.h"

namespace arvendel::bench {

class BenchProgress : public window::Progress {
  public:
    void ShowAtZero() override {}
    void SetTotal(std::uint32_t) override {}
    void Advance(std::uint32_t) override {}
    void Hide() override {}
};

class BenchTransferStatus : public window::TransferStatus {
  public:
    void ShowName(std::string_view) override {}
    void ShowAmount(std::uint32_t, std::uint32_t) override {}
    void ShowPercent(std::uint64_t) override {}
    void ShowRate(double) override {}
    void Clear() override {}
    void Hide() override {}
    void ShowFailure(const window::FailureReason& reason) override {
        std::fprintf(stderr, "failure: %s\n", reason.detail.c_str());
    }
};

class BenchMessageBoxes : public window::MessageBoxes {
  public:
    void ShowNetworkFailure(std::string_view text) override {
        std::fprintf(stderr, "message: %.*s\n", static_cast<int>(text.size()), text.data());
        shown = true;
    }
    void ShowOutOfMemory() override { ShowNetworkFailure("out of memory"); }
    bool shown = false;
};

}  // namespace arvendel::bench
