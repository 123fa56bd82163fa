// Fuzz target: the transfer engine's memory mode, over a fake HTTP backend
// that replays a response made of the input: its status, its announced length
// or none, its raw header block (of any length, also beyond the engine's
// 4,096 bytes of header room), the body in reads of varying size, and
// possibly a failed send or a network failure part way. The engine must compose the response text
// without reading or writing outside its buffers, and the text must be what the plug-ins take as a
// page: the header block, then the body up to its first NUL byte.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "download_url.h"
#include "fuzz_check.h"
#include "window_recorder.h"

namespace {

using namespace arvendel;

// One scripted response, consumed by the engine through the backend.
struct Script {
    std::uint32_t status = 200;
    std::optional<std::uint32_t> contentLength;
    std::string rawHeaders;
    std::vector<std::string> reads;  // what each Read delivers, in order
    bool failSend = false;
    bool throwOnRead = false;  // a NetworkError after the last scripted read
    std::size_t readsServed = 0;
    bool bodyTouched = false;
};

class FakeResponse : public transfer::HttpResponse {
  public:
    explicit FakeResponse(Script& script) : script_(script) {}
    std::optional<std::uint32_t> Status() override { return script_.status; }
    std::optional<std::uint32_t> ContentLength() override { return script_.contentLength; }
    std::size_t Read(char* buffer, std::size_t size) override {
        FUZZ_CHECK(size <= 4096);
        script_.bodyTouched = true;
        if (script_.readsServed == script_.reads.size()) {
            if (script_.throwOnRead) {
                throw transfer::NetworkError("The connection with the server was reset");
            }
            return 0;
        }
        const std::string& chunk = script_.reads[script_.readsServed++];
        std::size_t count = chunk.size() < size ? chunk.size() : size;
        // The engine must have given room for `size` bytes: fill all of it,
        // so that AddressSanitizer sees a short buffer.
        std::memset(buffer, '\x5A', size);
        std::memcpy(buffer, chunk.data(), count);
        return count;
    }
    std::string HeaderBlock() override { return script_.rawHeaders; }

  private:
    Script& script_;
};

class FakeBackend : public transfer::HttpBackend {
  public:
    explicit FakeBackend(Script& script) : script_(script) {}
    std::unique_ptr<transfer::HttpResponse> Open(const transfer::HttpRequestDescription&) override {
        if (script_.failSend) {
            return nullptr;
        }
        return std::make_unique<FakeResponse>(script_);
    }

  private:
    Script& script_;
};

class SteppingClock : public transfer::TickClock {
  public:
    explicit SteppingClock(std::uint32_t start, std::uint32_t step) : now_(start), step_(step) {}
    std::uint32_t TickCount() override { return now_ += step_; }

  private:
    std::uint32_t now_;
    std::uint32_t step_;
};

// A number from the digits at `text` (up to `maxDigits` of them).
std::optional<std::uint32_t> LeadingNumber(std::string_view text, std::size_t maxDigits) {
    std::uint64_t value = 0;
    std::size_t digits = 0;
    while (digits < text.size() && digits < maxDigits && text[digits] >= '0' &&
           text[digits] <= '9') {
        value = value * 10 + static_cast<std::uint64_t>(text[digits] - '0');
        ++digits;
    }
    if (digits == 0 || value > UINT32_MAX) {
        return std::nullopt;
    }
    return static_cast<std::uint32_t>(value);
}

// The input is a raw response, so that real responses make the seeds: the
// header block runs to the first empty line (the whole input without one),
// the status comes from the status line, the announced length from a
// "Content-Length: " line. How the body is cut into reads, and whether the
// send or a read fails, follows from a hash of the input.
Script MakeScript(std::string_view response) {
    Script script;
    std::size_t blockEnd = response.find("\r\n\r\n");
    blockEnd = blockEnd == std::string_view::npos ? response.size() : blockEnd + 4;
    script.rawHeaders = std::string(response.substr(0, blockEnd));
    std::string_view body = response.substr(blockEnd);

    std::size_t blank = script.rawHeaders.find(' ');
    if (blank != std::string::npos) {
        script.status =
            LeadingNumber(std::string_view(script.rawHeaders).substr(blank + 1), 10).value_or(200);
    }
    static constexpr std::string_view kLength = "\r\nContent-Length: ";
    std::size_t length = script.rawHeaders.find(kLength);
    if (length != std::string::npos) {
        script.contentLength =
            LeadingNumber(std::string_view(script.rawHeaders).substr(length + kLength.size()), 10);
    }

    std::uint32_t hash = 2166136261u;  // FNV-1a
    for (char c : response) {
        hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
    }
    script.failSend = (hash & 0x1F) == 0;
    script.throwOnRead = ((hash >> 5) & 0x0F) == 0;
    std::uint32_t state = hash | 1;
    while (!body.empty()) {
        state = state * 1103515245u + 12345u;
        // Mostly full reads, sometimes short ones, as a network delivers them.
        std::size_t size = (state >> 16) % 4 == 0 ? 1 + (state >> 8) % 64 : 4096;
        size = size < body.size() ? size : body.size();
        script.reads.emplace_back(body.substr(0, size));
        body.remove_prefix(size);
    }
    return script;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Script script = MakeScript({reinterpret_cast<const char*>(data), size});

    window::WindowRecorder window;
    transfer::TransferPorts ports;
    ports.backend = std::make_shared<FakeBackend>(script);
    // Starts just before the tick count wraps, which the rate must survive.
    ports.clock = std::make_shared<SteppingClock>(0xFFFFF000u, 333);
    ports.messageBoxes = &window.messageBoxes();
    // Keeps a runaway buffer from hiding behind the fuzzer's memory limit.
    ports.readBufferLimit = 1 << 20;

    transfer::DownloadRequest request;
    request.url = "http://update.arvendel.example/download.php?id=1";
    request.verb = 1;
    request.transferId = 1;
    request.expectedSize = 0;
    request.progressBar = &window.progressBar();
    request.statusBar = &window.statusBar();
    request.displayName = "page";
    const transfer::DownloadResult result = transfer::DownloadUrl(request, ports);
    const std::string& text = result.text;
    using transfer::TransferEnd;

    std::string body;
    for (const std::string& chunk : script.reads) {
        body += chunk;
    }
    std::string bodyText = body.substr(0, body.find('\0'));

    const std::vector<std::string> operations = window.Operations();
    const bool messageShown = !operations.empty() && operations.back().starts_with("message ");
    if (script.failSend) {
        FUZZ_CHECK(text.empty());
        FUZZ_CHECK(result.end == TransferEnd::NotSent);
        FUZZ_CHECK(!script.bodyTouched);
    } else if (script.status >= 400) {
        FUZZ_CHECK(text.empty());
        FUZZ_CHECK(result.end == TransferEnd::HttpError && result.status == script.status);
        FUZZ_CHECK(!script.bodyTouched);
    } else if (script.throwOnRead) {
        FUZZ_CHECK(text.empty());
        FUZZ_CHECK(result.end == TransferEnd::NetworkFailure);
        FUZZ_CHECK(std::find(operations.begin(), operations.end(),
                             "message network 'The connection with the server was reset'") !=
                   operations.end());
    } else {
        FUZZ_CHECK(result.end == TransferEnd::Complete);
        FUZZ_CHECK(!messageShown);
        FUZZ_CHECK(script.readsServed == script.reads.size());
        // The page text: the whole header block, then the body, as one text
        // that ends at its first NUL byte.
        std::string expected = script.rawHeaders + bodyText;
        expected.resize(std::strlen(expected.c_str()));
        FUZZ_CHECK(text == expected);
    }
    return 0;
}
