#include <cstdint>
#include <cstring>
#include <limits>
#include <new>

#include "active_transfers.h"
#include "download_url.h"
#include "header_block.h"
#include "http_verbs.h"
#include "progress_figures.h"
#include "read_buffer.h"
#include "target_file.h"

namespace arvendel::transfer {

namespace {

constexpr std::size_t kReadSize = 4096;

// The window's figures are 32 bits: a larger amount shows as the largest.
std::uint32_t Displayed(std::uint64_t amount) {
    return amount > std::numeric_limits<std::uint32_t>::max()
               ? std::numeric_limits<std::uint32_t>::max()
               : static_cast<std::uint32_t>(amount);
}

// One run of DownloadUrl. Members are declared in the order in which they are
// acquired, so that every early return releases them in reverse.
class Transfer {
  public:
    Transfer(DownloadRequest& request, const TransferPorts& ports)
        : request_(request),
          ports_(ports),
          registration_(TheActiveTransfers(), request.transferId),
          fileMode_(!request.targetPath.empty()),
          binaryBody_(!fileMode_ && request.bodyLimit != 0),
          buffer_(ports.readBufferLimit) {}

    DownloadResult Run();

  private:
    bool IsNewest() const { return TheActiveTransfers().IsNewest(request_.transferId); }
    DownloadResult RunRequest();
    DownloadResult ReadBody();
    bool BringsTheRangeAsked() const;
    // `done` counts from the start of the body, `received` this transfer's
    // bytes only; they differ when a file is continued.
    void ShowProgress(std::uint32_t done, std::uint32_t total, std::uint32_t start,
                      std::uint32_t received);
    std::string ComposeResponseText(std::uint32_t received);
    // The end of a complete body or of a network failure: everything closed,
    // the display restored.
    void Finish();
    // A local failure.
    DownloadResult Fail(TransferEnd end);
    DownloadResult FailForMemory();
    void ReleaseNetwork();

    DownloadRequest& request_;
    const TransferPorts& ports_;
    TransferRegistration registration_;
    const bool fileMode_;
    const bool binaryBody_;
    std::unique_ptr<HttpResponse> response_;
    ReadBuffer buffer_;
    TargetFile file_;
    DownloadResult result_;
};

DownloadResult Transfer::Run() {
    if (IsNewest()) {
        if (request_.progressBar != nullptr) {
            request_.progressBar->ShowAtZero();
        }
        if (request_.statusBar != nullptr) {
            request_.statusBar->ShowName(fileMode_ ? request_.targetPath : request_.displayName);
        }
    }
    try {
        return RunRequest();
    } catch (const NetworkError& error) {
        result_.end = TransferEnd::NetworkFailure;
        result_.errorText = error.what();
        result_.certificateFailed = error.Certificate();
        result_.text.clear();
        result_.body.clear();
        if (ports_.messageBoxes != nullptr) {
            ports_.messageBoxes->ShowNetworkFailure(error.what());
        }
        Finish();
        return std::move(result_);
    } catch (const std::bad_alloc&) {
        return FailForMemory();
    }
}

DownloadResult Transfer::RunRequest() {
    const std::string_view method = HttpVerbName(request_.verb);
    if (method.empty()) {
        // A code outside the table names no method; nothing is sent.
        return Fail(TransferEnd::UnknownMethod);
    }
    HttpRequestDescription description;
    description.method = method;
    description.url = request_.url;
    description.headers = request_.headers;
    description.body = request_.body;
    description.routes = ports_.connectRoutes;
    description.limits = ports_.timeouts;
    description.range = request_.range;
    description.ifRange = request_.ifRange;
    response_ = ports_.backend->Open(description);
    if (!response_) {
        Finish();
        result_.end = TransferEnd::NotSent;
        return std::move(result_);
    }
    const std::optional<std::uint32_t> status = response_->Status();
    if (!status) {
        // A response without a readable status is neither success nor an
        // HTTP error; it ends as a local failure and touches no file.
        return Fail(TransferEnd::NoStatus);
    }
    result_.status = status;
    result_.head = ReadResponseHead(response_->HeaderBlock());
    if (*status >= 300 && *status < 400) {
        result_.location = HeaderValue(response_->HeaderBlock(), "Location");
        if (fileMode_ && !request_.storeRedirectBody) {
            Finish();
            result_.end = TransferEnd::Complete;
            return std::move(result_);
        }
    }
    if (*status >= 400) {
        ReleaseNetwork();
        result_.end = TransferEnd::HttpError;
        return std::move(result_);
    }
    if (request_.range && *status == 206 && !BringsTheRangeAsked()) {
        Finish();
        result_.end = TransferEnd::RangeRefused;
        return std::move(result_);
    }
    if (binaryBody_ && result_.head.contentLength &&
        *result_.head.contentLength > request_.bodyLimit) {
        Finish();
        result_.end = TransferEnd::BodyTooLarge;
        return std::move(result_);
    }
    if (!buffer_.Resize(kReadSize)) {
        return FailForMemory();
    }
    return ReadBody();
}

bool Transfer::BringsTheRangeAsked() const {
    const std::optional<ContentRange>& brought = result_.head.contentRange;
    return brought && brought->first == request_.range->first &&
           (!request_.range->last || brought->last <= *request_.range->last);
}

DownloadResult Transfer::ReadBody() {
    // A taken 206 in file mode continues the file where its range starts; the
    // figures shown then count from there, against the whole body.
    const bool continuing = fileMode_ && request_.range && result_.status == 206u;
    const std::uint64_t offset = continuing ? request_.range->first : 0;
    std::uint32_t total = response_->ContentLength().value_or(request_.expectedSize);
    if (continuing) {
        const std::optional<std::uint64_t> whole = result_.head.completeLength;
        total = whole ? Displayed(*whole)
                      : result_.head.contentLength ? Displayed(offset + *result_.head.contentLength)
                                                   : 0;
    }
    if (IsNewest() && request_.progressBar != nullptr) {
        request_.progressBar->SetTotal(total);
    }
    if (fileMode_ && !file_.OpenAt(request_.targetPath, offset)) {
        return Fail(TransferEnd::TargetFailed);
    }
    if (request_.headerArrived) {
        request_.headerArrived(result_);
    }
    const std::uint32_t start = ports_.clock->TickCount();
    std::uint64_t received = 0;
    for (;;) {
        char* const into =
            fileMode_ ? buffer_.data() : buffer_.data() + static_cast<std::size_t>(received);
        const std::size_t count = response_->Read(into, kReadSize);
        if (count == 0) {
            break;
        }
        if (request_.cancelFlag != nullptr && request_.cancelFlag->load()) {
            ReleaseNetwork();
            if (fileMode_) {
                file_.Close();
                platform_file::Remove(request_.targetPath);
            }
            return Fail(TransferEnd::Cancelled);
        }
        result_.bytes += count;
        if (fileMode_) {
            received += count;
            if (!file_.Write(into, count)) {
                // A body that could not be stored whole is of no use: the
                // partial file goes, as on cancellation.
                ReleaseNetwork();
                file_.Close();
                platform_file::Remove(request_.targetPath);
                return Fail(TransferEnd::TargetFailed);
            }
        } else {
            if (received > std::numeric_limits<std::uint32_t>::max() - kReadSize - count) {
                // The counters are 32 bits: a response this large cannot be held.
                return FailForMemory();
            }
            received += count;
            if (binaryBody_ && received > request_.bodyLimit) {
                Finish();
                result_.end = TransferEnd::BodyTooLarge;
                return std::move(result_);
            }
            if (!buffer_.Resize(static_cast<std::size_t>(received) + kReadSize)) {
                return FailForMemory();
            }
        }
        if (IsNewest()) {
            ShowProgress(Displayed(offset + received), total, start, Displayed(received));
        }
    }
    if (fileMode_) {
        if (!file_.Close()) {
            ReleaseNetwork();
            platform_file::Remove(request_.targetPath);
            return Fail(TransferEnd::TargetFailed);
        }
    } else if (binaryBody_) {
        result_.body.assign(buffer_.data(), static_cast<std::size_t>(received));
    } else {
        result_.text = ComposeResponseText(static_cast<std::uint32_t>(received));
    }
    Finish();
    result_.end = TransferEnd::Complete;
    return std::move(result_);
}

void Transfer::ShowProgress(std::uint32_t done, std::uint32_t total, std::uint32_t start,
                            std::uint32_t received) {
    if (request_.progressBar != nullptr) {
        request_.progressBar->Advance(done);
    }
    if (request_.statusBar == nullptr) {
        return;
    }
    request_.statusBar->ShowAmount(done, total);
    if (total != 0) {
        request_.statusBar->ShowPercent(PercentOf(done, total));
    }
    // Unsigned difference: one wrap of the tick count does no harm. The rate
    // is that of this transfer's own bytes.
    const std::uint32_t elapsed = ports_.clock->TickCount() - start;
    request_.statusBar->ShowRate(KilobytesPerSecond(received, elapsed));
}

std::string Transfer::ComposeResponseText(std::uint32_t received) {
    // The buffer always holds room for one more read behind the data, so the
    // terminating NUL fits; the body as text ends at its first NUL byte.
    buffer_.data()[received] = '\0';
    const std::size_t bodyLength = std::strlen(buffer_.data());
    const std::string headers = response_->HeaderBlock();
    std::string text;
    text.reserve(headers.size() + bodyLength);
    text.append(headers);
    text.append(buffer_.data(), bodyLength);
    text.resize(std::strlen(text.c_str()));
    return text;
}

void Transfer::ReleaseNetwork() {
    buffer_.Release();
    response_.reset();
}

void Transfer::Finish() {
    file_.Close();
    ReleaseNetwork();
    if (!IsNewest()) {
        return;
    }
    if (request_.progressBar != nullptr) {
        request_.progressBar->Hide();
    }
    if (fileMode_ && request_.statusBar != nullptr) {
        request_.statusBar->Clear();
    }
}

DownloadResult Transfer::Fail(TransferEnd end) {
    ReleaseNetwork();
    result_.end = end;
    result_.text.clear();
    result_.body.clear();
    return std::move(result_);
}

DownloadResult Transfer::FailForMemory() {
    // Free what was received first: the message box needs memory too. A body
    // that could not be received whole is of no use in a file either.
    ReleaseNetwork();
    if (file_.IsOpen()) {
        file_.Close();
        platform_file::Remove(request_.targetPath);
    }
    if (ports_.messageBoxes != nullptr) {
        ports_.messageBoxes->ShowOutOfMemory();
    }
    return Fail(TransferEnd::OutOfMemory);
}

}  // namespace

DownloadResult DownloadUrl(DownloadRequest request, const TransferPorts& ports) {
    return Transfer(request, ports).Run();
}

}  // namespace arvendel::transfer
