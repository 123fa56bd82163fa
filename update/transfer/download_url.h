// DownloadUrl: one complete HTTP transfer, into a file (file mode) or into
// memory (memory mode), reporting progress to the update window while the body
// arrives. It blocks the calling thread until the transfer has ended.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "connect_route.h"
#include "http_backend.h"
#include "response_head.h"
#include "tick_clock.h"
#include "window_ports.h"

namespace arvendel::transfer {

// The method of a request: 0 POST, 1 GET, 2 HEAD, 3 PUT, 4 LINK, 5 DELETE,
// 6 UNLINK.
using HttpVerb = std::int32_t;

struct DownloadResult;

// The arguments of DownloadUrl, in their order. The texts are the engine's own
// copies; the pointers are borrowed for the length of the call.
struct DownloadRequest {
    // Absolute address: "http://", server, optional port, path and query.
    std::string url;
    HttpVerb verb = 1;
    // Extra request header text, sent unchanged; empty for none.
    std::string headers;
    // Request body, sent unchanged; empty for none.
    std::string body;
    // Not empty: file mode, the body goes into this file. Empty: memory mode.
    std::string targetPath;
    // Read after every read that delivered data; true cancels. May be null.
    // Another thread may set it, hence atomic.
    const std::atomic<bool>* cancelFlag = nullptr;
    // Registered in ActiveTransfers while the call runs; need not be unique.
    std::int32_t transferId = 0;
    // Total to assume when the response announces no length; 0 for unknown.
    std::uint32_t expectedSize = 0;
    // Either may be null: nothing then goes to that control.
    window::Progress* progressBar = nullptr;
    window::TransferStatus* statusBar = nullptr;
    // Shown in status part 1 in memory mode (file mode shows targetPath).
    std::string displayName;
    // File mode: false leaves the target file alone when the answer is a
    // redirect (a 3xx); its body is not read, and the result tells where it
    // led. A caller that follows redirects keeps their bodies out of the file.
    bool storeRedirectBody = true;
    // Set: only these bytes of the body are asked for (a 206 brings them, a
    // 200 the whole body, a 416 is an HTTP error); unset, the request is as
    // it always was. A 206 is taken only when its Content-Range starts at
    // range->first and ends no later than range->last; any other 206 ends as
    // RangeRefused, its body unread and no file touched. In file mode a
    // taken 206 continues the target file, which must hold at least
    // range->first bytes: the file is cut there and the body written from
    // there on. Every other answer replaces the file from 0, as always.
    std::optional<ByteRange> range;
    // The validator for the range's "If-Range" line; empty for none.
    std::string ifRange;
    // Called once, when the answer's header has arrived and its body is about
    // to be read, with the result so far (status, head, location). Never
    // called for an HTTP error, a redirect whose body is not stored or a
    // refused 206. In file mode the target is already replaced or cut where
    // the range starts, and none of this body is in it yet: what the hook
    // records about the body is in place before its first byte. May be empty.
    std::function<void(const DownloadResult&)> headerArrived;
    // Memory mode: not 0, the body is taken as bytes into
    // DownloadResult::body, as it came (no header block, nothing cut at a
    // NUL), up to this many; a longer body ends as BodyTooLarge. 0: the
    // response comes as text, as always. For small answers such as ranges.
    std::size_t bodyLimit = 0;
};

// How a transfer ended.
enum class TransferEnd {
    // The body was read to its end, whatever the status below 400.
    Complete,
    // Status 400 or more: the body was not read and no target file touched.
    HttpError,
    // errorText holds the platform's text, shown in a message box.
    NetworkFailure,
    // The send failed without a network error to report.
    NotSent,
    // The response's status could not be read.
    NoStatus,
    // The verb names no method; nothing was sent.
    UnknownMethod,
    // The read buffer could not be had or enlarged (shown in a message box).
    OutOfMemory,
    // The target file could not be opened or written (a partial one is gone).
    TargetFailed,
    // The cancel flag was set (the partial target file is gone).
    Cancelled,
    // A 206 that does not bring the range asked for: its body was not read
    // and no target file touched.
    RangeRefused,
    // Memory mode with a bodyLimit: the body is longer; nothing is returned.
    BodyTooLarge,
};

// What happened in a transfer.
struct DownloadResult {
    TransferEnd end = TransferEnd::NotSent;
    // The response's status, when one came and could be read.
    std::optional<std::uint32_t> status;
    // The body bytes received in this transfer.
    std::uint64_t bytes = 0;
    // The answer's lengths (64 bits), a 206's Content-Range and the body's
    // validator, read from its header block once a status came.
    ResponseHead head;
    // The platform's text for a network failure; empty otherwise.
    std::string errorText;
    // The network failure was a server certificate that did not verify.
    bool certificateFailed = false;
    // Where a redirect led: the value of the response's Location line, as it
    // stands there (possibly relative); empty when it has none.
    std::string location;
    // Memory mode, once the body was read to its end: the response text
    // (header block followed by the body up to its first NUL byte). Empty on
    // every other outcome, and in file mode always.
    std::string text;
    // Memory mode with a bodyLimit, once the body was read to its end: the
    // body's bytes. Empty otherwise (`text` is then always empty).
    std::string body;
};

// What the engine needs of the platform. The backend and the clock are shared
// so that a copy of the ports keeps them alive; the message boxes are borrowed
// and must outlive every transfer that uses them (null: nothing is shown, the
// result alone tells).
struct TransferPorts {
    std::shared_ptr<HttpBackend> backend;
    std::shared_ptr<TickClock> clock;
    window::MessageBoxes* messageBoxes = nullptr;
    // Given with every request: where its connections go, how long it waits.
    std::vector<ConnectRoute> connectRoutes{};
    HttpTimeouts timeouts{};
    // The largest read buffer the engine asks for: a memory-mode response that
    // would need more ends as "read buffer not enlarged". Lowered only by tests.
    std::size_t readBufferLimit = SIZE_MAX;
};

// Performs the transfer. A redirect is not followed: a 3xx comes back as it
// is, its body written or returned like any other.
DownloadResult DownloadUrl(DownloadRequest request, const TransferPorts& ports);

// The production ports of this build: WinInet on Windows, libcurl on Linux,
// the system's tick count, and the given message boxes (borrowed; null for
// none). `timeouts` is an
// internal option; tests shorten it, the program keeps the defaults.
// `connectRoutes` sends the connections they name elsewhere (the updater
// gives none).
TransferPorts PlatformTransferPorts(window::MessageBoxes* messageBoxes,
                                    const HttpTimeouts& timeouts = HttpTimeouts{},
                                    const std::vector<ConnectRoute>& connectRoutes = {});

}  // namespace arvendel::transfer
