/*
 * Plays a scripted HTTP server on a loopback port. One thread accepts connections and starts a
 * thread for each, which reads one request, records it, sends the next scripted reply and ends the
 * connection as that reply asks. The script, the recorded requests, the stop flag and the release
 * counter are shared under mutex_, and released_ wakes threads that pause or stall. Replies are
 * used up in the order in which requests finish arriving, so a test enqueues them before it sends
 * the requests.
 */
#include "http_test_server.h"

#include <algorithm>
#include <cctype>
#include <stdexcept>

#include "socket_ops.h"

namespace arvendel::testsupport {

namespace {

// Notifying released_ does not wake a thread that waits on a socket, so such waits are kept this
// short and stopping_ is checked between them.
constexpr int kPollMilliseconds = 50;
// Requests in tests are small; anything larger is cut off here.
constexpr std::size_t kLargestRequest = 16 * 1024 * 1024;

// The value of the Content-Length line of a header block, 0 when absent.
std::size_t ContentLengthOf(std::string_view head) {
    // Walks the block line by line; the request line and other headers fail the name comparison
    // and are passed over.
    std::size_t position = 0;
    while (position < head.size()) {
        const std::size_t end = head.find('\n', position);
        // The last line may have no newline: `end` is then npos, and substr cuts the oversized
        // count down to the rest of the block.
        std::string_view line = head.substr(position, end - position);
        position = end == std::string_view::npos ? head.size() : end + 1;
        constexpr std::string_view kName = "content-length:";
        if (line.size() < kName.size() ||
            !std::equal(kName.begin(), kName.end(), line.begin(), [](char a, char b) {
                // Header names are case-insensitive. kName is already lower case, so only the
                // received character is lowered.
                return a == std::tolower(static_cast<unsigned char>(b));
            })) {
            continue;
        }
        std::size_t value = 0;
        for (char c : line.substr(kName.size())) {
            if (c >= '0' && c <= '9') {
                // Characters other than digits are skipped, so " 42\r" gives 4, then 42. Capping
                // after each digit keeps a very long number from overflowing.
                value = std::min(value * 10 + static_cast<std::size_t>(c - '0'), kLargestRequest);
            }
        }
        return value;
    }
    return 0;
}

}  // namespace

std::string HttpResponse(std::string_view statusLine, const std::vector<std::string>& headerLines,
                         std::string_view body) {
    std::string response(statusLine);
    response += "\r\n";
    for (const std::string& line : headerLines) {
        response += line;
        response += "\r\n";
    }
    // The empty line ends the headers. No Content-Length is added, so a reply that should carry
    // one needs it in `headerLines`.
    response += "\r\n";
    response += body;
    return response;
}

HttpTestServer::HttpTestServer() {
    if (!sockets::StartLibrary()) {
        throw std::runtime_error("HttpTestServer: the socket library cannot be started");
    }
    listener_ = sockets::ListenOnLoopback(port_);
    if (listener_ == sockets::kNoSocket) {
        // A constructor that throws gets no destructor call, so the library has to be stopped
        // here.
        sockets::StopLibrary();
        throw std::runtime_error("HttpTestServer: no loopback socket to listen on");
    }
    lastReply_.bytes = HttpResponse("HTTP/1.0 500 No reply scripted", {}, "");
    // Started last, because the thread uses the listener and lastReply_ set above.
    acceptor_ = std::thread([this] { AcceptLoop(); });
}

HttpTestServer::~HttpTestServer() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    released_.notify_all();
    // The acceptor goes first, as it is the one that adds to connections_; after that the list can
    // be walked. The listener is closed only when nobody waits on it any more.
    acceptor_.join();
    for (std::thread& connection : connections_) {
        connection.join();
    }
    sockets::Close(listener_);
    sockets::StopLibrary();
}

std::string HttpTestServer::Url(std::string_view pathAndQuery) const {
    return "http://127.0.0.1:" + std::to_string(port_) + std::string(pathAndQuery);
}

void HttpTestServer::Enqueue(ScriptedReply reply) {
    std::lock_guard lock(mutex_);
    replies_.push_back(std::move(reply));
}

std::vector<std::string> HttpTestServer::Requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

void HttpTestServer::ReleaseStalls() {
    {
        std::lock_guard lock(mutex_);
        // A counter needs no resetting, as a flag would: each stall waits for a value other than
        // the one it saw at its start. One call thus frees the stalls already waiting, while a
        // later stall waits for the next call.
        ++releaseGeneration_;
    }
    released_.notify_all();
}

std::uint16_t HttpTestServer::RefusedPort() {
    if (!sockets::StartLibrary()) {
        return 0;
    }
    const std::uint16_t port = sockets::UnusedLoopbackPort();
    sockets::StopLibrary();
    return port;
}

void HttpTestServer::AcceptLoop() {
    for (;;) {
        {
            std::lock_guard lock(mutex_);
            if (stopping_) {
                return;
            }
        }
        if (!sockets::WaitReadable(listener_, kPollMilliseconds)) {
            continue;
        }
        const sockets::Handle connection = sockets::Accept(listener_);
        if (connection == sockets::kNoSocket) {
            continue;
        }
        // Only this thread touches the list until the destructor joins it.
        connections_.emplace_back([this, connection] { Serve(connection); });
    }
}

ScriptedReply HttpTestServer::NextReply() {
    std::lock_guard lock(mutex_);
    // With the queue empty, the last reply is given again, or the constructor's status 500 if none
    // was ever enqueued.
    if (!replies_.empty()) {
        lastReply_ = std::move(replies_.front());
        replies_.pop_front();
    }
    return lastReply_;
}

void HttpTestServer::Serve(std::intptr_t connection) {
    // This takes mutex_ itself, so the waits further down, which already hold the lock, read
    // stopping_ directly.
    const auto stopping = [this] {
        std::lock_guard lock(mutex_);
        return stopping_;
    };
    // The request: its header block, then as many body bytes as it announces.
    std::string request;
    // npos stands for "length not yet known" and keeps the loop reading until the end of the
    // headers is found.
    std::size_t wanted = std::string::npos;
    char chunk[4096];
    while (request.size() < wanted && !stopping()) {
        if (!sockets::WaitReadable(connection, kPollMilliseconds)) {
            continue;
        }
        const long received = sockets::Receive(connection, chunk, sizeof chunk);
        if (received <= 0) {
            break;
        }
        request.append(chunk, static_cast<std::size_t>(received));
        if (wanted == std::string::npos) {
            const std::size_t headEnd = request.find("\r\n\r\n");
            if (headEnd != std::string::npos) {
                // The 4 is the blank line's "\r\n\r\n". For "POST / HTTP/1.0\r\nContent-Length: 5"
                // headEnd is 34, so 34 + 4 + 5 = 43 bytes are wanted.
                wanted = std::min(headEnd + 4 + ContentLengthOf(request.substr(0, headEnd)),
                                  kLargestRequest);
            } else if (request.size() >= kLargestRequest) {
                break;
            }
        }
    }
    {
        std::lock_guard lock(mutex_);
        // Recorded before the reply goes out, so a client that has its answer finds the request in
        // Requests(). A request cut short is recorded too, as far as it came.
        requests_.push_back(request);
    }
    const ScriptedReply reply = NextReply();
    // Runs without the lock, so a slow `answer` holds up no other connection; it may run on
    // several threads at once.
    const std::string bytes = reply.answer ? reply.answer(request) : reply.bytes;
    sockets::SendAll(connection, bytes.data(), bytes.size());
    std::unique_lock lock(mutex_);
    // Only stopping ends the pause early; ReleaseStalls wakes the thread, but the condition sends
    // it back to waiting.
    released_.wait_for(lock, reply.pauseBeforeEnding, [this] { return stopping_; });
    switch (reply.ending) {
        case ScriptedReply::Ending::Reset:
            lock.unlock();
            sockets::Reset(connection);
            return;
        case ScriptedReply::Ending::Stall: {
            // Read after the pause, so a ReleaseStalls call made before this point does not free
            // this stall.
            const std::uint64_t generation = releaseGeneration_;
            released_.wait(lock, [&] { return stopping_ || releaseGeneration_ != generation; });
            break;
        }
        case ScriptedReply::Ending::Close:
            break;
    }
    lock.unlock();
    // An orderly end: the client sees the end of the data, and whatever it
    // still sends is read and dropped so that the close causes no reset.
    sockets::ShutdownSend(connection);
    // At most 1000 / 50 = 20 rounds, so a client that never closes holds the thread for about a
    // second.
    for (int waited = 0; waited < 1000 && !stopping(); waited += kPollMilliseconds) {
        if (sockets::WaitReadable(connection, kPollMilliseconds) &&
            sockets::Receive(connection, chunk, sizeof chunk) <= 0) {
            break;
        }
    }
    sockets::Close(connection);
}

}  // namespace arvendel::testsupport
