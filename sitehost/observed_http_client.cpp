/*
 * Wraps each level of the client, session, connection and request, only to reach the request,
 * where the response can be seen. One notes object is handed down through all the levels. Send
 * fills in what the response said, so the notes describe a response only once Send has returned
 * true, and the next successful Send replaces them. ContentLength and Read then hold the body to
 * the limit kept in the same notes.
 */
#include "observed_http_client.h"

#include <algorithm>

#include "text_case.h"

namespace arvendel::sitehost {

namespace {

using transfer::HttpConnection;
using transfer::HttpRequest;
using transfer::HttpSession;
using transfer::NetworkError;

// The value of the first header line named `name` (with its colon), without
// the blanks around it.
std::string HeaderValue(std::string_view block, std::string_view name) {
    std::size_t position = 0;
    while (position < block.size()) {
        const std::size_t end = std::min(block.find('\n', position), block.size());
        std::string_view line = block.substr(position, end - position);
        // On a last line without a newline, end is the block's size, so this step lands beyond it
        // and ends the loop.
        position = end + 1;
        if (transfer::StartsWithNoCase(line, name)) {
            std::string_view value = line.substr(name.size());
            while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) {
                value.remove_prefix(1);
            }
            // Lines are cut at the newline alone, so the carriage return of a CRLF ending is still
            // on the value: "Location: /a\r" gives "/a".
            while (!value.empty() && (value.back() == '\r' || value.back() == ' ')) {
                value.remove_suffix(1);
            }
            return std::string(value);
        }
    }
    return {};
}

class ObservedRequest : public HttpRequest {
  public:
    ObservedRequest(std::unique_ptr<HttpRequest> inner, std::shared_ptr<ResponseNotes> notes)
        : inner_(std::move(inner)), notes_(std::move(notes)) {}

    bool Send(std::string_view headers, std::string_view body) override {
        // After a failed send the notes stay as they were, since no headers are fetched for it.
        if (!inner_->Send(headers, body)) {
            return false;
        }
        const std::string block = inner_->RawHeaders();
        // Without a line end, find gives npos and the minimum turns it into the block's size, so
        // the whole block becomes the status line.
        notes_->statusLine = block.substr(0, std::min(block.find("\r\n"), block.size()));
        notes_->status = inner_->StatusCode();
        notes_->location = HeaderValue(block, "Location:");
        return true;
    }
    std::optional<std::uint32_t> StatusCode() override { return inner_->StatusCode(); }
    std::optional<std::uint32_t> ContentLength() override {
        const std::optional<std::uint32_t> length = inner_->ContentLength();
        // A length equal to the limit passes, and a response that states none is left to the count
        // in Read.
        if (length && notes_->bodyLimit != 0 && *length > notes_->bodyLimit) {
            throw NetworkError(notes_->tooLargeText);
        }
        return length;
    }
    std::size_t Read(char* buffer, std::size_t size) override {
        const std::size_t count = inner_->Read(buffer, size);
        received_ += count;
        // The inner read has already filled the buffer here, but the throw keeps the count from
        // the caller, so the bytes of that read are not used.
        if (notes_->bodyLimit != 0 && received_ > notes_->bodyLimit) {
            throw NetworkError(notes_->tooLargeText);
        }
        return count;
    }
    std::string RawHeaders() override { return inner_->RawHeaders(); }

  private:
    std::unique_ptr<HttpRequest> inner_;
    std::shared_ptr<ResponseNotes> notes_;
    std::uint64_t received_ = 0;
};

class ObservedConnection : public HttpConnection {
  public:
    ObservedConnection(std::unique_ptr<HttpConnection> inner, std::shared_ptr<ResponseNotes> notes)
        : inner_(std::move(inner)), notes_(std::move(notes)) {}

    // Each request gets its own wrapper, so the byte count starts at 0 for each response while the
    // notes stay shared.
    std::unique_ptr<HttpRequest> OpenRequest(std::string_view method,
                                             std::string_view object) override {
        return std::make_unique<ObservedRequest>(inner_->OpenRequest(method, object), notes_);
    }

  private:
    std::unique_ptr<HttpConnection> inner_;
    std::shared_ptr<ResponseNotes> notes_;
};

class ObservedSession : public HttpSession {
  public:
    ObservedSession(std::unique_ptr<HttpSession> inner, std::shared_ptr<ResponseNotes> notes)
        : inner_(std::move(inner)), notes_(std::move(notes)) {}

    std::unique_ptr<HttpConnection> Connect(std::string_view server, std::uint16_t port) override {
        return std::make_unique<ObservedConnection>(inner_->Connect(server, port), notes_);
    }

  private:
    std::unique_ptr<HttpSession> inner_;
    std::shared_ptr<ResponseNotes> notes_;
};

}  // namespace

std::unique_ptr<transfer::HttpSession> ObservedHttpClient::OpenSession() {
    return std::make_unique<ObservedSession>(inner_->OpenSession(), notes_);
}

}  // namespace arvendel::sitehost
