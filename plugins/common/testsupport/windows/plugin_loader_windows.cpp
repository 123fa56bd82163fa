// Windows platform code: loads a DLL with LoadLibraryA and reads its export
// list from the PE export directory of the loaded module.
#include <windows.h>

#include <algorithm>
#include <stdexcept>

#include "plugin_loader.h"

namespace plugins::testsupport {

PluginLibrary::PluginLibrary(const std::string& path) : path_(path) {
    handle_ = LoadLibraryA(path.c_str());
    if (handle_ == nullptr) {
        throw std::runtime_error("LoadLibraryA " + path + " failed, error " +
                                 std::to_string(GetLastError()));
    }
}

PluginLibrary::~PluginLibrary() {
    FreeLibrary(static_cast<HMODULE>(handle_));
}

void* PluginLibrary::Find(const char* name) const {
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(handle_), name));
}

std::vector<std::string> PluginLibrary::ExportedFunctionNames() const {
    // A loaded module is its image mapped at its base address: every RVA is an
    // offset from the handle.
    const auto* base = static_cast<const unsigned char*>(handle_);
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    if (dos->e_magic != IMAGE_DOS_SIGNATURE || nt->Signature != IMAGE_NT_SIGNATURE) {
        throw std::runtime_error(path_ + " is not a PE image");
    }
    std::vector<std::string> names;
    const IMAGE_DATA_DIRECTORY& entry =
        nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_EXPORT];
    if (entry.VirtualAddress != 0 && entry.Size != 0) {
        const auto* directory =
            reinterpret_cast<const IMAGE_EXPORT_DIRECTORY*>(base + entry.VirtualAddress);
        const auto* nameRvas = reinterpret_cast<const DWORD*>(base + directory->AddressOfNames);
        for (DWORD i = 0; i < directory->NumberOfNames; ++i) {
            names.emplace_back(reinterpret_cast<const char*>(base + nameRvas[i]));
        }
    }
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace plugins::testsupport
