#include "http_package_fetcher.h"

#include <atomic>
#include <limits>
#include <memory>

#include "download_url.h"
#include "package_error.h"
#include "package_file.h"
#include "progress_figures.h"

namespace arvendel::sequence {

namespace {

std::uint32_t Displayed(std::uint64_t amount) {
    return amount > std::numeric_limits<std::uint32_t>::max()
               ? std::numeric_limits<std::uint32_t>::max()
               : static_cast<std::uint32_t>(amount);
}

// One range's figures shown as part of all the bytes the delta needs: what
// came before it is added, the total is the delta's, and showing, hiding and
// clearing are left to the delta, which does them once.
class DeltaProgress : public window::Progress {
  public:
    DeltaProgress(window::Progress* shown, std::uint64_t before)
        : shown_(shown), before_(before) {}
    void ShowAtZero() override {}
    void SetTotal(std::uint32_t) override {}
    void Advance(std::uint32_t done) override { shown_->Advance(Displayed(before_ + done)); }
    void Hide() override {}

  private:
    window::Progress* shown_;
    std::uint64_t before_;
};

class DeltaStatus : public window::TransferStatus {
  public:
    DeltaStatus(window::TransferStatus* shown, std::uint64_t before, std::uint64_t needed)
        : shown_(shown), before_(before), needed_(Displayed(needed)) {}
    void ShowName(std::string_view name) override { shown_->ShowName(name); }
    void ShowAmount(std::uint32_t received, std::uint32_t) override {
        done_ = Displayed(before_ + received);
        shown_->ShowAmount(done_, needed_);
    }
    void ShowPercent(std::uint64_t) override {
        shown_->ShowPercent(transfer::PercentOf(done_, needed_));
    }
    void ShowRate(double kilobytesPerSecond) override { shown_->ShowRate(kilobytesPerSecond); }
    void Clear() override {}
    void Hide() override {}

  private:
    window::TransferStatus* shown_;
    std::uint64_t before_;
    std::uint32_t needed_;
    std::uint32_t done_ = 0;
};

}  // namespace

HttpPackageFetcher::HttpPackageFetcher(UpdateJob& job, const UpdateEnvironment& environment)
    : job_(job), environment_(environment), url_(environment.packageUrl) {}

FetchAnswer HttpPackageFetcher::FetchEnd(std::uint64_t length) {
    FetchAnswer answer;
    DownloadPackage(&job_, environment_, &answer.outcome,
                    "Range: bytes=-" + std::to_string(length));
    const DownloadOutcome& told = answer.outcome;
    if (!told.partial && (told.answerStatus != 206 || told.continued || told.keptPartial)) {
        // A 200 is the whole package, anything else the download's failure,
        // and a partial package that went on the whole download: either way
        // the whole download's answer.
        answer.kind = told.answerStatus == 200 || told.continued ? FetchAnswer::Kind::WholePackage
                                                                 : FetchAnswer::Kind::Failed;
        return answer;
    }
    answer.kind = FetchAnswer::Kind::Unusable;
    const auto& partial = answer.outcome.partial;
    try {
        if (partial && !partial->validator.empty() &&
            partial->last + 1 == partial->completeLength &&
            partial->last - partial->first < length) {
            const std::unique_ptr<ByteSource> file = OpenPackageFile(job_.packagePath);
            if (file->Size() == partial->last - partial->first + 1) {
                answer.bytes.resize(static_cast<std::size_t>(file->Size()));
                file->ReadAt(0, answer.bytes.data(), answer.bytes.size());
                answer.kind = FetchAnswer::Kind::Bytes;
                answer.packageSize = partial->completeLength;
                url_ = answer.outcome.finalUrl;
                validator_ = partial->validator;
            }
        }
    } catch (const PackageError&) {
        answer.bytes.clear();
        answer.kind = FetchAnswer::Kind::Unusable;
    }
    // Only the end of the package: never to be taken for one.
    RemovePackageFile(job_.packagePath);
    return answer;
}

FetchAnswer HttpPackageFetcher::FetchSpan(const ByteSpan& span, std::uint64_t fetchedBefore,
                                          std::uint64_t bytesNeeded) {
    window::Progress* progressBar = job_.progressBar;
    window::TransferStatus* statusBar = job_.statusBar;
    if (fetchedBefore == 0 && bytesNeeded != 0) {
        if (progressBar != nullptr) {
            progressBar->ShowAtZero();
            progressBar->SetTotal(Displayed(bytesNeeded));
        }
        if (statusBar != nullptr) {
            statusBar->ShowName(job_.packagePath);
        }
    }
    std::unique_ptr<DeltaProgress> progress;
    std::unique_ptr<DeltaStatus> status;
    // The spans before the plan (the directory, the list) count for nothing.
    if (bytesNeeded != 0 && progressBar != nullptr) {
        progress = std::make_unique<DeltaProgress>(progressBar, fetchedBefore);
    }
    if (bytesNeeded != 0 && statusBar != nullptr) {
        status = std::make_unique<DeltaStatus>(statusBar, fetchedBefore, bytesNeeded);
    }

    const std::atomic<bool> cancelFlag{false};
    transfer::DownloadRequest request;
    request.url = url_;
    request.verb = 1;
    request.headers = "User-Agent: Arvendel Update";
    request.cancelFlag = &cancelFlag;
    request.transferId = 1;
    request.progressBar = progress.get();
    request.statusBar = status.get();
    request.displayName = job_.packagePath;
    request.range = transfer::ByteRange{span.first, span.end - 1};
    request.ifRange = validator_;
    // A 200 (the package changed) is not read: the whole download follows.
    request.bodyLimit = static_cast<std::size_t>(span.Length());
    // A failure here is no failure of the update: the whole download
    // follows and reports its own.
    transfer::TransferPorts ports = *environment_.transferPorts;
    ports.messageBoxes = nullptr;
    FetchAnswer answer;
    try {
        transfer::DownloadResult result = transfer::DownloadUrl(std::move(request), ports);
        if (result.end == transfer::TransferEnd::Complete && result.status == 206u &&
            result.body.size() == span.Length()) {
            answer.kind = FetchAnswer::Kind::Bytes;
            answer.bytes = std::move(result.body);
        }
    } catch (...) {
        answer.kind = FetchAnswer::Kind::Failed;
    }
    const bool last = fetchedBefore + span.Length() >= bytesNeeded;
    if (bytesNeeded != 0 && (last || answer.kind != FetchAnswer::Kind::Bytes)) {
        if (progressBar != nullptr) {
            progressBar->Hide();
        }
        if (statusBar != nullptr) {
            statusBar->Clear();
        }
    }
    return answer;
}

}  // namespace arvendel::sequence
