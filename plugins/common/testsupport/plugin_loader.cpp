/*
 * Turns the hosts' loader's quiet failures, a null library and an empty name list, into exceptions
 * that carry the path.
 */
#include "plugin_loader.h"

#include <stdexcept>

namespace plugins::testsupport {

PluginLibrary::PluginLibrary(const std::string& path) : path_(path) {
    std::string error;
    library_ = arvendel::loader::LoadPluginLibrary(path, error);
    if (!library_) {
        throw std::runtime_error("cannot load " + path + ": " + error);
    }
}

std::vector<std::string> PluginLibrary::ExportedFunctionNames() const {
    std::vector<std::string> names = library_->ExportNames();
    // A library that exports nothing throws too, since an empty list also stands for an unreadable
    // table.
    if (names.empty()) {
        throw std::runtime_error("cannot read the export table of " + path_);
    }
    return names;
}

}  // namespace plugins::testsupport
