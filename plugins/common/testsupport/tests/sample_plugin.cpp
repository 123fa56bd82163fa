// A stand-in plug-in: two exports, and functions that must stay out of the
// export table.
#include <cstdint>

#include "plugin_abi.h"

namespace {
std::int32_t Twice(std::int32_t value) {
    return 2 * value;
}
}  // namespace

// External linkage but hidden: must not be exported.
std::int32_t SampleHelper(std::int32_t value) {
    return Twice(value) + 1;
}

PLUGIN_API std::int32_t PLUGIN_CALL SampleCompute(std::int32_t value, std::int32_t offset) {
    return SampleHelper(value) - offset;
}

PLUGIN_API const char* PLUGIN_CALL SampleName() {
    return "sample";
}
