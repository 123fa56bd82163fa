// Windows platform code: the resources of Update.exe as the program loads
// them: the string table, the dialog template, the icon and the version block;
// and the built Update.exe's own manifest and version block, read from the file.
#include <windows.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "resource.h"
#include "ui_strings.h"
#include "version_block.h"

namespace {

using arvendel::app::UiString;
using arvendel::app::UiStringId;

// Compares the Windows resources with what the program expects, first those linked into this test
// program and then those of the built Update.exe beside it. Lookups with a null module search the
// test program itself. LoadResourceData finds a raw resource, which TemplateReader or a memcpy
// then takes apart field by field. VersionBlockOf copies a file's version block into a buffer and
// VersionValue looks up one string in it. The UpdateProgramFile fixture opens Update.exe as data
// for each test, and Element, Attribute and ElementText search the manifest text it returns.
TEST(StringTable, GivesExactlyTheTextsTheCodeShows) {
    for (const UiStringId id : {UiStringId::IDS_SOCKETS_FAILED, UiStringId::IDS_DOWNLOADING,
                                UiStringId::IDS_INSTALLING, UiStringId::IDS_INSTALL_FAILED,
                                UiStringId::IDS_INSTALL_DONE, UiStringId::IDS_RESTORING,
                                UiStringId::IDS_RESTORE_FAILED, UiStringId::IDS_RESTORE_DONE,
                                UiStringId::IDS_NO_PREVIOUS_VERSION, UiStringId::IDS_TRANSFER_AMOUNT,
                                UiStringId::IDS_TRANSFER_PERCENT, UiStringId::IDS_TRANSFER_RATE,
                                UiStringId::IDS_REASON_NO_PACKAGE,
                                UiStringId::IDS_REASON_SERVER_STATUS,
                                UiStringId::IDS_REASON_NOT_A_PACKAGE,
                                UiStringId::IDS_REASON_WRONG_KEY,
                                UiStringId::IDS_REASON_OLDER_RELEASE,
                                UiStringId::IDS_REASON_DAMAGED_PACKAGE,
                                UiStringId::IDS_REASON_FILE_IN_USE,
                                UiStringId::IDS_REASON_ACCESS_DENIED,
                                UiStringId::IDS_REASON_DISK_FULL,
                                UiStringId::IDS_REASON_WRITE_FAILED,
                                UiStringId::IDS_REASON_NO_BACKUP,
                                UiStringId::IDS_REASON_CERTIFICATE,
                                UiStringId::IDS_REASON_REDIRECT_REFUSED,
                                UiStringId::IDS_REASON_DIGEST_MISMATCH,
                                UiStringId::IDS_REASON_OTHER}) {
        // LoadStringA writes at most 255 characters and a terminator here, so a longer text would
        // come back cut and fail the comparison.
        char text[256] = {};
        const int length =
            LoadStringA(GetModuleHandleA(nullptr), static_cast<UINT>(id), text, sizeof(text));
        // A string id missing from the table gives length 0 and so an empty text, which fails
        // wherever UiString has words for that id.
        EXPECT_EQ(std::string(text, length), UiString(id)) << "string " << static_cast<int>(id);
    }
}

TEST(StringTable, IsInUsEnglish) {
    // String ids 96 to 111 share the block 7, 112 to 127 the block 8, 128 to
    // 143 the block 9, ids 208 to 223 the block 14.
    for (const int block : {7, 8, 9, 14}) {
        // Type 6 is the string table, stored in blocks of 16 strings numbered id / 16 + 1: id 96
        // gives 7 and id 223 gives 14. The language is named here, while LoadStringA above chooses
        // one itself.
        EXPECT_NE(FindResourceExA(nullptr, MAKEINTRESOURCEA(6), MAKEINTRESOURCEA(block),
                                  MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US)),
                  nullptr)
            << "block " << block;
    }
}

// Reads the fields of an extended dialog template in their order.
class TemplateReader {
  public:
    // The reader neither owns the data nor knows its length, so the resource must stay loaded and
    // contain each field that is asked for.
    explicit TemplateReader(const unsigned char* data) : data_(data) {}
    template <typename T>
    T Read() {
        T value;
        // Copied rather than read through a cast pointer, because a field need not lie at an
        // address aligned for its type.
        std::memcpy(&value, data_ + offset_, sizeof(T));
        offset_ += sizeof(T);
        return value;
    }
    // A string or an ordinal (0xFFFF then a number, shown as "#number").
    std::string ReadText() {
        const auto first = Read<WORD>();
        // An ordinal takes four bytes in all, the 0xFFFF mark and the number. A first word of 0 is
        // an empty string and takes only two.
        if (first == 0xFFFF) {
            return "#" + std::to_string(Read<WORD>());
        }
        std::string text;
        // The step reads the next character before the test, so the terminator is consumed too and
        // the offset ends just behind it.
        for (WORD c = first; c != 0; c = Read<WORD>()) {
            // Keeps the low byte of each UTF-16 unit, which is enough for the ASCII texts expected
            // here.
            text += static_cast<char>(c);
        }
        return text;
    }
    // Rounds the offset up to a multiple of 4, counted from the start of the template: 90 becomes
    // 92, and 92 stays 92.
    void AlignTo4() { offset_ = (offset_ + 3) & ~std::size_t{3}; }

  private:
    const unsigned char* data_;
    std::size_t offset_ = 0;
};

// Returns null if the resource does not exist. The pointer leads into the loaded module itself, so
// the caller must not free it and needs no copy while the program runs.
const unsigned char* LoadResourceData(LPCSTR type, int id) {
    HRSRC found = FindResourceA(nullptr, MAKEINTRESOURCEA(id), type);
    if (found == nullptr) {
        return nullptr;
    }
    return static_cast<const unsigned char*>(LockResource(LoadResource(nullptr, found)));
}

TEST(DialogTemplate, HasTheWindowAndTheTwoControls) {
    // Type 5 is a dialog template.
    const unsigned char* data = LoadResourceData(MAKEINTRESOURCEA(5), IDD_UPDATE);
    ASSERT_NE(data, nullptr);
    TemplateReader reader(data);
    // From here on the order and width of each read follow the layout of the extended template. A
    // read left out or of another size would shift all the fields after it.
    EXPECT_EQ(reader.Read<WORD>(), 1);       // version
    EXPECT_EQ(reader.Read<WORD>(), 0xFFFF);  // extended template
    EXPECT_EQ(reader.Read<DWORD>(), 0u);     // help id
    // In the extended layout the extended window style comes first and the ordinary style second.
    EXPECT_EQ(reader.Read<DWORD>(), 0x00040000u);
    EXPECT_EQ(reader.Read<DWORD>(), 0x90C800C0u);
    EXPECT_EQ(reader.Read<WORD>(), 2);  // controls
    // Position and size, in dialog units rather than pixels.
    EXPECT_EQ(reader.Read<short>(), 0);
    EXPECT_EQ(reader.Read<short>(), 0);
    EXPECT_EQ(reader.Read<short>(), 250);
    EXPECT_EQ(reader.Read<short>(), 50);
    EXPECT_EQ(reader.ReadText(), "");  // no menu
    EXPECT_EQ(reader.ReadText(), "");  // the default dialog class
    EXPECT_EQ(reader.ReadText(), "Arvendel Update");
    EXPECT_EQ(reader.Read<WORD>(), 8);  // point size
    EXPECT_EQ(reader.Read<WORD>(), 0);  // weight
    EXPECT_EQ(reader.Read<BYTE>(), 0);  // not italic
    EXPECT_EQ(reader.Read<BYTE>(), 1);  // character set
    EXPECT_EQ(reader.ReadText(), "MS Sans Serif");

    // The id is a DWORD, as the extended template stores it.
    struct Control {
        DWORD style;
        short x, y, width, height;
        DWORD id;
        std::string windowClass, text;
    };
    // The rows stand in the order of the template, since the reader passes over it only once.
    const Control expected[] = {
        {0x50800000, 7, 19, 236, 11, IDC_PROGRESS, "msctls_progress32", "Progress1"},
        {0x50020000, 7, 7, 236, 8, IDC_STATUS_TEXT, "#130", ""},
    };
    for (const Control& control : expected) {
        // Each control record starts on a 4-byte boundary, while the strings and the closing WORD
        // before it can end on any even offset.
        reader.AlignTo4();
        EXPECT_EQ(reader.Read<DWORD>(), 0u);  // help id
        EXPECT_EQ(reader.Read<DWORD>(), 0u);  // extended style
        EXPECT_EQ(reader.Read<DWORD>(), control.style);
        EXPECT_EQ(reader.Read<short>(), control.x);
        EXPECT_EQ(reader.Read<short>(), control.y);
        EXPECT_EQ(reader.Read<short>(), control.width);
        EXPECT_EQ(reader.Read<short>(), control.height);
        EXPECT_EQ(reader.Read<DWORD>(), control.id);
        std::string windowClass = reader.ReadText();
        // Windows compares class names without regard to case, so the spelling in the template may
        // vary. The cast keeps a negative char out of tolower.
        for (char& c : windowClass) {
            c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
        }
        // windres writes the predefined static class by name or by ordinal.
        if (windowClass == "static") {
            windowClass = "#130";
        }
        EXPECT_EQ(windowClass, control.windowClass);
        EXPECT_EQ(reader.ReadText(), control.text);
        // This is the size of the extra data behind the control. Only with 0 does the next record
        // follow right after the alignment.
        EXPECT_EQ(reader.Read<WORD>(), 0);  // no creation data
    }
}

#pragma pack(push, 2)
// With 2-byte packing an entry is 14 bytes, as in the resource. Default alignment would pad it to
// 16 and make the second entry be read from the wrong place.
struct IconDirectoryEntry {
    BYTE width, height, colourCount, reserved;
    WORD planes, bitCount;
    DWORD bytes;
    WORD id;
};
#pragma pack(pop)

TEST(Icon, HasA32And16PixelImageOf16Colours) {
    // Type 14 is the icon's directory, which describes the images but does not contain them.
    const unsigned char* data = LoadResourceData(MAKEINTRESOURCEA(14), IDI_UPDATE);
    ASSERT_NE(data, nullptr);
    // Three words: a reserved one, the kind and the number of images.
    WORD header[3];
    std::memcpy(header, data, sizeof(header));
    EXPECT_EQ(header[1], 1);  // icons
    // Stops the test on any other count, because the loop below reads exactly two entries.
    ASSERT_EQ(header[2], 2);
    std::vector<int> sizes;
    for (int i = 0; i < 2; ++i) {
        IconDirectoryEntry entry;
        // The entries follow the 6-byte header, so they start at offsets 6 and 20.
        std::memcpy(&entry, data + 6 + i * sizeof(entry), sizeof(entry));
        sizes.push_back(entry.width);
        EXPECT_EQ(entry.width, entry.height);
        EXPECT_EQ(entry.colourCount, 16);
        EXPECT_EQ(entry.bitCount, 4);
    }
    EXPECT_THAT(sizes, ::testing::UnorderedElementsAre(32, 16));
    // The directory only lists the images; this also has Windows load one.
    EXPECT_NE(LoadIconA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDI_UPDATE)), nullptr);
}

// The version block of the program file at `path`.
std::vector<char> VersionBlockOf(const std::string& path) {
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeA(path.c_str(), &ignored);
    std::vector<char> block(size);
    // A file without a version block gives size 0, and a failed read leaves only zeros in the
    // buffer. Both end as an empty vector, so callers need to test just empty().
    if (size == 0 || !GetFileVersionInfoA(path.c_str(), 0, size, block.data())) {
        block.clear();
    }
    return block;
}

std::string VersionValue(const std::vector<char>& block, const char* name) {
    char* value = nullptr;
    UINT length = 0;
    // The folder name is the language and the code page in hexadecimal: 0409 is US English and
    // 04b0 is 1200, the pair that the Translation entry must hold as well.
    const std::string path = std::string("\\StringFileInfo\\040904b0\\") + name;
    if (!VerQueryValueA(const_cast<char*>(block.data()), path.c_str(),
                        reinterpret_cast<void**>(&value), &length) ||
        length == 0) {
        return "<missing>";
    }
    // The value points into the block and its length counts the terminator. strnlen drops that,
    // and the copy stays valid after the block is gone.
    return std::string(value, strnlen(value, length));
}

std::string OwnPath() {
    char path[MAX_PATH];
    const DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
    // If the call fails the length is 0 and the path comes back empty.
    return std::string(path, length);
}

TEST(VersionBlock, NamesTheProgramAndItsVersion) {
    const std::vector<char> block = VersionBlockOf(OwnPath());
    ASSERT_FALSE(block.empty());

    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    // The path "\\" asks for the fixed part of the block. The pointer leads into the block, which
    // must therefore outlive it.
    ASSERT_TRUE(VerQueryValueA(const_cast<char*>(block.data()), "\\",
                               reinterpret_cast<void**>(&fixed), &length));
    // Each DWORD packs two numbers, the higher one in the upper 16 bits: 0x00010000 is 1.0 and
    // 0x00000001 is 0.1, together 1.0.0.1.
    EXPECT_EQ(fixed->dwFileVersionMS, 0x00010000u);
    EXPECT_EQ(fixed->dwFileVersionLS, 0x00000001u);
    EXPECT_EQ(fixed->dwProductVersionMS, 0x00010000u);
    EXPECT_EQ(fixed->dwProductVersionLS, 0x00000001u);

    EXPECT_EQ(VersionValue(block, "FileVersion"), "1, 0, 0, 1");
    EXPECT_EQ(VersionValue(block, "ProductVersion"), "1, 0, 0, 1");
    EXPECT_EQ(VersionValue(block, "FileDescription"), "Arvendel Update Application");
    EXPECT_EQ(VersionValue(block, "InternalName"), "Update");
    EXPECT_EQ(VersionValue(block, "OriginalFilename"), "Update.EXE");
    EXPECT_EQ(VersionValue(block, "ProductName"), "Update Application");
    EXPECT_EQ(VersionValue(block, "CompanyName"), ARVENDEL_COMPANY);

    WORD* translation = nullptr;
    ASSERT_TRUE(VerQueryValueA(const_cast<char*>(block.data()), "\\VarFileInfo\\Translation",
                               reinterpret_cast<void**>(&translation), &length));
    // The length is in bytes, and one pair of language and code page takes 4.
    ASSERT_GE(length, 4u);
    EXPECT_EQ(translation[0], 0x0409);
    EXPECT_EQ(translation[1], 1200);
}

// Update.exe, which the build puts beside this test program.
std::string UpdateProgramPath() {
    const std::string own = OwnPath();
    // The + 1 keeps the backslash. Without any backslash npos + 1 wraps to 0, and the bare file
    // name is left.
    return own.substr(0, own.find_last_of('\\') + 1) + "Update.exe";
}

// The first element `<name ...>` of `xml`, up to its closing '>'; empty if
// there is none. Elements are matched by their whole name.
std::string Element(const std::string& xml, const std::string& name, std::size_t from = 0) {
    // A hit may be only the start of a longer name: "<assembly" also matches "<assemblyIdentity".
    // The character after the name decides, and a false hit moves the search on by one.
    for (std::size_t at = xml.find("<" + name, from); at != std::string::npos;
         at = xml.find("<" + name, at + 1)) {
        const char after = xml[at + 1 + name.size()];
        if (after == ' ' || after == '>' || after == '/' || after == '\n' || after == '\r') {
            return xml.substr(at, xml.find('>', at) + 1 - at);
        }
    }
    return {};
}

// The value of `name="..."` in an element's text; "<missing>" without one.
std::string Attribute(const std::string& element, const std::string& name) {
    for (std::size_t at = element.find(name + "=\""); at != std::string::npos;
         at = element.find(name + "=\"", at + 1)) {
        // The white space before the name keeps a search for name=" from matching inside a longer
        // attribute name. The element's text starts with '<', so a hit is never at index 0; an
        // empty element has no hit at all.
        const char before = element[at - 1];
        if (before == ' ' || before == '\n' || before == '\r' || before == '\t') {
            // Skips the name, the equals sign and the opening quote: 9 characters for "version".
            const std::size_t start = at + name.size() + 2;
            return element.substr(start, element.find('"', start) - start);
        }
    }
    return "<missing>";
}

// The text between `<name ...>` and `</name>`.
std::string ElementText(const std::string& xml, const std::string& name) {
    const std::string element = Element(xml, name);
    if (element.empty()) {
        return "<missing>";
    }
    // Finds the same place again, because Element returned the first match. The text is not
    // trimmed, so white space inside the element would count.
    const std::size_t start = xml.find(element) + element.size();
    return xml.substr(start, xml.find("</" + name + ">", start) - start);
}

class UpdateProgramFile : public ::testing::Test {
  protected:
    void SetUp() override {
        // Opened as data, Update.exe does not run and its imports are not loaded, but the resource
        // functions accept the handle.
        module_ = LoadLibraryExA(UpdateProgramPath().c_str(), nullptr,
                                 LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
        // A fatal failure here skips the test body but not TearDown, which is why that one checks
        // for null.
        ASSERT_NE(module_, nullptr) << UpdateProgramPath();
    }
    void TearDown() override {
        if (module_ != nullptr) {
            FreeLibrary(module_);
        }
    }
    // Resource 1 of type 24: the manifest the loader applies at start.
    std::string Manifest() const {
        HRSRC found = FindResourceA(module_, MAKEINTRESOURCEA(1), MAKEINTRESOURCEA(24));
        if (found == nullptr) {
            return {};
        }
        const auto* data = static_cast<const char*>(LockResource(LoadResource(module_, found)));
        // The resource has no terminator, so its size sets the length. The string is a copy and
        // may outlive the module.
        return std::string(data, SizeofResource(module_, found));
    }
    HMODULE module_ = nullptr;
};

TEST_F(UpdateProgramFile, ManifestAsksForCommonControls6AndDpiAwareness) {
    const std::string manifest = Manifest();
    ASSERT_FALSE(manifest.empty()) << "Update.exe has no manifest";
    // The first assemblyIdentity is the program's own, as it stands before the dependency.
    const std::string own = Element(manifest, "assemblyIdentity");
    EXPECT_EQ(Attribute(own, "version"), ARVENDEL_VERSION_FOUR_PARTS);
    EXPECT_EQ(Attribute(own, "processorArchitecture"), "x86");

    // Starting at dependentAssembly passes over the program's own identity. Without that element
    // the search text is empty and found at 0, so the own identity comes back and the name check
    // fails.
    const std::string dependency = Element(manifest, "assemblyIdentity",
                                           manifest.find(Element(manifest, "dependentAssembly")));
    EXPECT_EQ(Attribute(dependency, "name"), "Microsoft.Windows.Common-Controls");
    EXPECT_EQ(Attribute(dependency, "version"), "6.0.0.0");
    EXPECT_EQ(Attribute(dependency, "processorArchitecture"), "x86");
    EXPECT_EQ(Attribute(dependency, "publicKeyToken"), "6595b64144ccf1df");

    EXPECT_EQ(ElementText(manifest, "dpiAware"), "true");
}

TEST_F(UpdateProgramFile, ManifestRequiresAdministratorAsWindowsGaveItByName) {
    const std::string level = Element(Manifest(), "requestedExecutionLevel");
    EXPECT_EQ(Attribute(level, "level"), "requireAdministrator");
    EXPECT_EQ(Attribute(level, "uiAccess"), "false");
}

TEST_F(UpdateProgramFile, VersionBlockNamesTheCompanyAndTheRelease) {
    // The version functions take a path rather than a module handle, so module_ is not used here.
    const std::vector<char> block = VersionBlockOf(UpdateProgramPath());
    ASSERT_FALSE(block.empty());
    EXPECT_EQ(VersionValue(block, "CompanyName"), ARVENDEL_COMPANY);
    EXPECT_EQ(VersionValue(block, "FileVersion"), ARVENDEL_VERSION_COMMAS);
    EXPECT_EQ(VersionValue(block, "OriginalFilename"), "Update.EXE");
}

}  // namespace
