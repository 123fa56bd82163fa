#include "http_verbs.h"

#include "plugin_abi.h"

namespace arvendel::transfer {

// The codes and their method names are the plug-in interface's own table, so
// that a verb a plug-in writes is sent under the name it means.
std::string_view HttpVerbName(std::int32_t verb) {
    const char* method = HttpVerbMethod(verb);
    return method != nullptr ? std::string_view(method) : std::string_view();
}

}  // namespace arvendel::transfer
