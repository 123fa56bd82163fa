// Linux platform code: loads a shared library with dlopen and reads its export
// list from the ELF dynamic symbol table of the file.
#include <dlfcn.h>
#include <elf.h>
#include <link.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "plugin_loader.h"

namespace plugins::testsupport {

namespace {

std::vector<char> ReadFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        throw std::runtime_error("cannot read " + path);
    }
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

template <typename Record>
Record ReadAt(const std::vector<char>& image, std::size_t offset) {
    // Compared by subtraction, since `offset + sizeof(Record)` could wrap for a huge offset taken
    // from a damaged header.
    if (offset > image.size() || image.size() - offset < sizeof(Record)) {
        throw std::runtime_error("truncated ELF file");
    }
    Record record;
    // Copied out because the offset need not be aligned for the record type.
    std::memcpy(&record, image.data() + offset, sizeof(Record));
    return record;
}

}  // namespace

PluginLibrary::PluginLibrary(const std::string& path) : path_(path) {
    handle_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle_ == nullptr) {
        // Throwing here means the destructor does not run, so dlclose never gets a null handle.
        throw std::runtime_error("dlopen " + path + ": " + dlerror());
    }
}

PluginLibrary::~PluginLibrary() {
    dlclose(handle_);
}

// The address is valid only while this object keeps the library loaded; null if there is no such
// symbol.
void* PluginLibrary::Find(const char* name) const {
    return dlsym(handle_, name);
}

// Reads the file itself, because dlsym can look up a name but not list them. The result is sorted,
// so callers can compare it with a fixed list.
std::vector<std::string> PluginLibrary::ExportedFunctionNames() const {
    const std::vector<char> image = ReadFile(path_);
    const auto header = ReadAt<ElfW(Ehdr)>(image, 0);
    // The section header size differs between 32-bit and 64-bit ELF, so this also turns away a
    // file of the other class.
    if (std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 ||
        header.e_shentsize != sizeof(ElfW(Shdr))) {
        throw std::runtime_error(path_ + " is not a native ELF file");
    }
    std::vector<std::string> names;
    for (std::size_t i = 0; i < header.e_shnum; ++i) {
        const auto section = ReadAt<ElfW(Shdr)>(image, header.e_shoff + i * sizeof(ElfW(Shdr)));
        if (section.sh_type != SHT_DYNSYM) {
            continue;
        }
        // For a dynamic symbol table, sh_link is the index of the section that holds its names.
        const auto strings =
            ReadAt<ElfW(Shdr)>(image, header.e_shoff + section.sh_link * sizeof(ElfW(Shdr)));
        const std::size_t count = section.sh_size / sizeof(ElfW(Sym));
        for (std::size_t s = 0; s < count; ++s) {
            const auto symbol = ReadAt<ElfW(Sym)>(image, section.sh_offset + s * sizeof(ElfW(Sym)));
            const unsigned binding = ELF64_ST_BIND(symbol.st_info);
            // Undefined symbols are the library's imports, and local ones cannot be bound from
            // outside, so neither counts as an export.
            if (ELF64_ST_TYPE(symbol.st_info) != STT_FUNC || symbol.st_shndx == SHN_UNDEF ||
                (binding != STB_GLOBAL && binding != STB_WEAK)) {
                continue;
            }
            const std::size_t nameOffset = strings.sh_offset + symbol.st_name;
            if (nameOffset >= image.size()) {
                throw std::runtime_error("truncated ELF string table");
            }
            const char* name = image.data() + nameOffset;
            // Bounded by the end of the file, in case the last name has no NUL.
            names.emplace_back(name, strnlen(name, image.size() - nameOffset));
        }
    }
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace plugins::testsupport
