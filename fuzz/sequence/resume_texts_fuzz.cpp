// Fuzz target: what a resumed download reads from outside, the state file
// left beside a partial package and the header block of an answer. A state is
// accepted only in its exact form: its address printable and at most 2,048
// characters, its validator a strong entity tag or a date of printable
// characters (at most 256), a date only with a length; whatever is accepted
// must come back the same from its own text. From a header block, a
// Content-Range is one span within the whole (first <= last < complete), the
// whole length is the range's when there is one, and a validator is always
// one that may go out again in an If-Range line.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "download_state.h"
#include "fuzz_check.h"
#include "response_head.h"

namespace {

using namespace arvendel;

bool Printable(std::string_view text) {
    for (const char c : text) {
        if (c < 0x20 || c > 0x7E) {
            return false;
        }
    }
    return true;
}

void CheckValidator(const transfer::BodyValidator& validator) {
    if (validator.Empty()) {
        return;
    }
    FUZZ_CHECK(validator.text.size() <= transfer::kLongestValidator);
    FUZZ_CHECK(validator.text.find_first_of("\r\n") == std::string::npos);
    if (validator.entityTag) {
        FUZZ_CHECK(transfer::IsUsableEntityTag(validator.text));
    } else {
        FUZZ_CHECK(Printable(validator.text));
        FUZZ_CHECK(validator.completeLength.has_value());
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);

    if (const std::optional<sequence::DownloadState> state = sequence::ParseDownloadState(input)) {
        FUZZ_CHECK(size <= sequence::kLongestDownloadState);
        FUZZ_CHECK(!state->address.empty() && state->address.size() <= 2048);
        FUZZ_CHECK(Printable(state->address));
        CheckValidator(state->validator);
        const std::string text = sequence::FormatDownloadState(*state);
        const std::optional<sequence::DownloadState> again = sequence::ParseDownloadState(text);
        FUZZ_CHECK(again.has_value());
        FUZZ_CHECK(again->address == state->address);
        FUZZ_CHECK(again->validator.text == state->validator.text);
        FUZZ_CHECK(again->validator.entityTag == state->validator.entityTag);
        FUZZ_CHECK(again->validator.completeLength == state->validator.completeLength);
        FUZZ_CHECK(sequence::FormatDownloadState(*again) == text);
    }

    const transfer::ResponseHead head = transfer::ReadResponseHead(input);
    if (head.contentRange) {
        FUZZ_CHECK(head.contentRange->first <= head.contentRange->last);
        FUZZ_CHECK(!head.contentRange->completeLength ||
                   head.contentRange->last < *head.contentRange->completeLength);
        FUZZ_CHECK(head.completeLength == head.contentRange->completeLength);
    } else {
        FUZZ_CHECK(head.completeLength == head.contentLength);
    }
    CheckValidator(head.validator);
    FUZZ_CHECK(head.validator.completeLength == head.completeLength);
    return 0;
}
