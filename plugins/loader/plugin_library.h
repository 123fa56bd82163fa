// A plug-in library loaded by its path, its exports bound by name, and the
// names of everything it exports. One implementation per platform.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace arvendel::loader {

class PluginLibrary {
  public:
    virtual ~PluginLibrary() = default;
    // The address of the export named exactly `name`, or nullptr.
    virtual void* Find(const char* name) const = 0;
    // The names of the exported functions, sorted; empty when the export
    // table cannot be read.
    virtual std::vector<std::string> ExportNames() const = 0;

    template <typename Function>
    Function Bind(const char* name) const {
        return reinterpret_cast<Function>(Find(name));
    }
};

// Loads the library at `path`. On failure, nullptr and the system's reason in
// `error`.
std::unique_ptr<PluginLibrary> LoadPluginLibrary(const std::string& path, std::string& error);

}  // namespace arvendel::loader
