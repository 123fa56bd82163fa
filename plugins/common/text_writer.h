// Writes one output text straight into a caller's buffer. The buffer is
// NUL-terminated from construction on and after every change, so a parser
// that returns early leaves a valid text, and nothing but a NUL is ever
// written past the text's end. The caller's buffer must have room for what the export's
// contract says it may write; nothing here can check it.
#pragma once

#include <cstddef>
#include <cstring>
#include <string_view>

namespace plugins {

class TextWriter {
  public:
    explicit TextWriter(char* buffer) : buffer_(buffer) { buffer_[0] = '\0'; }

    void Append(std::string_view text) {
        // An empty view may carry a null pointer, which memcpy must not see.
        if (text.empty()) {
            return;
        }
        std::memcpy(buffer_ + length_, text.data(), text.size());
        length_ += text.size();
        buffer_[length_] = '\0';
    }
    void Append(char character) {
        buffer_[length_++] = character;
        buffer_[length_] = '\0';
    }
    // Removes the last character, if there is one. The NUL that ended the text
    // stays behind the new one until the text grows again.
    void DropLast() {
        if (length_ > 0) {
            buffer_[--length_] = '\0';
        }
    }
    std::size_t length() const { return length_; }
    bool empty() const { return length_ == 0; }
    char last() const { return length_ > 0 ? buffer_[length_ - 1] : '\0'; }

  private:
    char* buffer_;
    std::size_t length_ = 0;
};

// Sets the four SiteRequest outputs to the request that fetches nothing yet:
// empty url, GET, no headers, no body. Every parser starts with it.
inline void ResetSiteRequest(char* url, int* verb, char* headers, char* body) {
    url[0] = '\0';
    *verb = 1;
    headers[0] = '\0';
    body[0] = '\0';
}

}  // namespace plugins
