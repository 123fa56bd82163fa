/*
 * Separates the --release option from a command's other arguments and turns its text into a
 * release number. One pass over the arguments accepts both spellings and keeps the rest, in order,
 * as operands; a missing option shows only after the pass. Malformed input ends in a UsageError,
 * so a caller gets operands only together with a parsed release.
 */
#include "release_option.h"

#include <optional>
#include <string_view>

namespace arvendel::tools {

namespace {

constexpr std::string_view kOption = "--release";
constexpr std::string_view kForm =
    "1 to 4 numbers from 0 to 65535 separated by dots, such as 2.1 or 1.4.0.12";

sequence::ReleaseNumber ParseOptionValue(const std::string& text) {
    const auto release = sequence::ParseRelease(text);
    if (!release) {
        throw UsageError("malformed release '" + text + "': a release is " + std::string(kForm));
    }
    return *release;
}

}  // namespace

ReleaseOption TakeReleaseOption(const std::vector<std::string>& arguments) {
    ReleaseOption result;
    std::optional<sequence::ReleaseNumber> release;
    for (std::size_t index = 0; index < arguments.size(); ++index) {
        const std::string& argument = arguments[index];
        std::optional<std::string> value;
        if (argument == kOption) {
            if (index + 1 == arguments.size()) {
                throw UsageError("--release needs a release: " + std::string(kForm));
            }
            // The increment uses up the value, so the loop does not take it for an operand.
            value = arguments[++index];
        } else if (argument.starts_with(std::string(kOption) + "=")) {
            // For "--release=2.1" the option has 9 characters, and the text from position 10 is
            // "2.1".
            value = argument.substr(kOption.size() + 1);
        } else {
            // An unknown option such as "--force" lands here too and then counts towards the
            // operands the command expects.
            result.operands.push_back(argument);
            continue;
        }
        // Tested before parsing, so a second option is reported as repeated even when its value is
        // malformed.
        if (release) {
            throw UsageError("--release given more than once");
        }
        release = ParseOptionValue(*value);
    }
    if (!release) {
        throw UsageError("--release RELEASE is required: " + std::string(kForm));
    }
    result.release = *release;
    return result;
}

}  // namespace arvendel::tools
