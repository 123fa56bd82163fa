// Loads a built plug-in the way the host does: by file name, binding its
// exports by their undecorated names. It also lists what the library exports,
// so that a test can prove the export table holds nothing but the interface.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "plugin_library.h"

namespace plugins::testsupport {

// The hosts' loader (plugins/loader), with failures as exceptions, as a test
// wants them.
class PluginLibrary {
  public:
    // Loads the library at `path`; throws std::runtime_error saying why when
    // it cannot be loaded.
    explicit PluginLibrary(const std::string& path);

    // The address of the export named exactly `name`, or nullptr.
    void* Find(const char* name) const { return library_->Find(name); }

    // The export `name` as a pointer of type `Function`, or nullptr.
    template <typename Function>
    Function Bind(const char* name) const {
        return library_->Bind<Function>(name);
    }

    // The names of the exported functions, sorted. Windows: every named entry
    // of the PE export directory. Linux: the defined functions of the dynamic
    // symbol table with global or weak binding. Throws std::runtime_error
    // when the export table cannot be read.
    std::vector<std::string> ExportedFunctionNames() const;

  private:
    std::string path_;
    std::unique_ptr<arvendel::loader::PluginLibrary> library_;
};

// The library built at `builtPath`, or the one of the same file name in
// `folder` when that is given and not empty: how the tests and the timing
// program are pointed at the libraries of an unpacked release.
inline std::string LibraryInFolder(const std::string& builtPath, const char* folder) {
    if (folder == nullptr || *folder == '\0') {
        return builtPath;
    }
    const std::size_t slash = builtPath.find_last_of("/\\");
    return std::string(folder) + "/" + builtPath.substr(slash + 1);
}

}  // namespace plugins::testsupport
