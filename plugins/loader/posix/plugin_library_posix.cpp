// Linux platform code: a plug-in loaded with dlopen; its export names read
// from the dynamic symbol table of the file.
#include <dlfcn.h>
#include <elf.h>
#include <link.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>

#include "plugin_library.h"

namespace arvendel::loader {

namespace {

// A view of an ELF image held in memory that answers every read that would
// leave the image with nothing, so a damaged file gives no names instead of
// a fault.
class ElfImage {
  public:
    explicit ElfImage(std::vector<char> bytes) : bytes_(std::move(bytes)) {}

    template <typename Record>
    bool Read(std::uint64_t offset, Record& record) const {
        if (offset > bytes_.size() || bytes_.size() - offset < sizeof(Record)) {
            return false;
        }
        std::memcpy(&record, bytes_.data() + offset, sizeof(Record));
        return true;
    }

    std::string TextAt(std::uint64_t offset) const {
        if (offset >= bytes_.size()) {
            return {};
        }
        const char* text = bytes_.data() + offset;
        return std::string(text, strnlen(text, bytes_.size() - offset));
    }

  private:
    std::vector<char> bytes_;
};

std::vector<std::string> DefinedFunctions(const ElfImage& image) {
    ElfW(Ehdr) header;
    if (!image.Read(0, header) || std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 ||
        header.e_shentsize != sizeof(ElfW(Shdr))) {
        return {};
    }
    std::vector<std::string> names;
    for (std::size_t i = 0; i < header.e_shnum; ++i) {
        ElfW(Shdr) section;
        if (!image.Read(header.e_shoff + i * sizeof(ElfW(Shdr)), section) ||
            section.sh_type != SHT_DYNSYM) {
            continue;
        }
        ElfW(Shdr) strings;
        if (!image.Read(header.e_shoff + std::uint64_t{section.sh_link} * sizeof(ElfW(Shdr)),
                        strings)) {
            continue;
        }
        for (std::uint64_t s = 0; s < section.sh_size / sizeof(ElfW(Sym)); ++s) {
            ElfW(Sym) symbol;
            if (!image.Read(section.sh_offset + s * sizeof(ElfW(Sym)), symbol)) {
                break;
            }
            const unsigned binding = ELF64_ST_BIND(symbol.st_info);
            if (ELF64_ST_TYPE(symbol.st_info) == STT_FUNC && symbol.st_shndx != SHN_UNDEF &&
                (binding == STB_GLOBAL || binding == STB_WEAK)) {
                names.push_back(image.TextAt(strings.sh_offset + symbol.st_name));
            }
        }
    }
    std::sort(names.begin(), names.end());
    return names;
}

class DlopenLibrary : public PluginLibrary {
  public:
    DlopenLibrary(void* handle, std::string path) : handle_(handle), path_(std::move(path)) {}
    ~DlopenLibrary() override { dlclose(handle_); }

    void* Find(const char* name) const override { return dlsym(handle_, name); }

    std::vector<std::string> ExportNames() const override {
        std::ifstream file(path_, std::ios::binary);
        std::vector<char> bytes{std::istreambuf_iterator<char>(file),
                                std::istreambuf_iterator<char>()};
        return DefinedFunctions(ElfImage(std::move(bytes)));
    }

  private:
    void* handle_;
    std::string path_;
};

}  // namespace

std::unique_ptr<PluginLibrary> LoadPluginLibrary(const std::string& path, std::string& error) {
    // A name without a slash would be looked for on the library path; the
    // plug-in is the file the user named.
    const std::string file = path.find('/') == std::string::npos ? "./" + path : path;
    void* handle = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        const char* reason = dlerror();
        error = reason != nullptr ? reason : "cannot be loaded";
        return nullptr;
    }
    return std::make_unique<DlopenLibrary>(handle, file);
}

}  // namespace arvendel::loader
