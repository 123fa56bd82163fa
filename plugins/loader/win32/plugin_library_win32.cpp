// Windows platform code: a plug-in loaded with LoadLibraryA; its export names
// read from the PE export directory of the loaded module.
#include <windows.h>

#include <algorithm>

#include <string>

#include "plugin_library.h"

namespace arvendel::loader {

namespace {

// The system's text for a load failure, with its number.
std::string LoadErrorText(DWORD error) {
    char text[512] = {};
    const DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                        nullptr, error, 0, text, sizeof text, nullptr);
    std::string reason(text, length);
    while (!reason.empty() && (reason.back() == '\n' || reason.back() == '\r' ||
                               reason.back() == ' ' || reason.back() == '.')) {
        reason.pop_back();
    }
    if (reason.empty()) {
        reason = "cannot be loaded";
    }
    return reason + " (error " + std::to_string(error) + ")";
}

class LoadedModule : public PluginLibrary {
  public:
    explicit LoadedModule(HMODULE module) : module_(module) {}
    ~LoadedModule() override { FreeLibrary(module_); }

    void* Find(const char* name) const override {
        return reinterpret_cast<void*>(GetProcAddress(module_, name));
    }

    std::vector<std::string> ExportNames() const override {
        // A loaded module is its image mapped at its base address: every
        // relative address is an offset from the handle.
        const auto* base = reinterpret_cast<const unsigned char*>(module_);
        const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
        if (dos->e_magic != IMAGE_DOS_SIGNATURE) {
            return {};
        }
        const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
        if (nt->Signature != IMAGE_NT_SIGNATURE) {
            return {};
        }
        const IMAGE_DATA_DIRECTORY& entry =
            nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_EXPORT];
        std::vector<std::string> names;
        if (entry.VirtualAddress != 0 && entry.Size != 0) {
            const auto* directory =
                reinterpret_cast<const IMAGE_EXPORT_DIRECTORY*>(base + entry.VirtualAddress);
            const auto* nameAddresses =
                reinterpret_cast<const DWORD*>(base + directory->AddressOfNames);
            for (DWORD i = 0; i < directory->NumberOfNames; ++i) {
                names.emplace_back(reinterpret_cast<const char*>(base + nameAddresses[i]));
            }
        }
        std::sort(names.begin(), names.end());
        return names;
    }

  private:
    HMODULE module_;
};

}  // namespace

std::unique_ptr<PluginLibrary> LoadPluginLibrary(const std::string& path, std::string& error) {
    HMODULE module = LoadLibraryA(path.c_str());
    if (module == nullptr) {
        error = LoadErrorText(GetLastError());
        return nullptr;
    }
    return std::make_unique<LoadedModule>(module);
}

}  // namespace arvendel::loader
