// Windows platform code: the resources of Update.exe as the program loads
// them: the string table, the dialog template, the icon and the version block.
#include <windows.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "resource.h"
#include "ui_strings.h"

namespace {

using arvendel::app::UiString;
using arvendel::app::UiStringId;

TEST(StringTable, GivesExactlyTheTextsTheCodeShows) {
    for (const UiStringId id : {UiStringId::IDS_SOCKETS_FAILED, UiStringId::IDS_DOWNLOADING,
                                UiStringId::IDS_INSTALLING, UiStringId::IDS_INSTALL_FAILED,
                                UiStringId::IDS_INSTALL_DONE, UiStringId::IDS_TRANSFER_AMOUNT,
                                UiStringId::IDS_TRANSFER_PERCENT, UiStringId::IDS_TRANSFER_RATE}) {
        char text[256] = {};
        const int length =
            LoadStringA(GetModuleHandleA(nullptr), static_cast<UINT>(id), text, sizeof(text));
        EXPECT_EQ(std::string(text, length), UiString(id)) << "string " << static_cast<int>(id);
    }
}

TEST(StringTable, IsInUsEnglish) {
    // String ids 96 to 111 share the block 7, ids 208 to 223 the block 14.
    for (const int block : {7, 14}) {
        EXPECT_NE(FindResourceExA(nullptr, MAKEINTRESOURCEA(6), MAKEINTRESOURCEA(block),
                                  MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US)),
                  nullptr)
            << "block " << block;
    }
}

// Reads the fields of an extended dialog template in their order.
class TemplateReader {
  public:
    explicit TemplateReader(const unsigned char* data) : data_(data) {}
    template <typename T>
    T Read() {
        T value;
        std::memcpy(&value, data_ + offset_, sizeof(T));
        offset_ += sizeof(T);
        return value;
    }
    // A string or an ordinal (0xFFFF then a number, shown as "#number").
    std::string ReadText() {
        const auto first = Read<WORD>();
        if (first == 0xFFFF) {
            return "#" + std::to_string(Read<WORD>());
        }
        std::string text;
        for (WORD c = first; c != 0; c = Read<WORD>()) {
            text += static_cast<char>(c);
        }
        return text;
    }
    void AlignTo4() { offset_ = (offset_ + 3) & ~std::size_t{3}; }

  private:
    const unsigned char* data_;
    std::size_t offset_ = 0;
};

const unsigned char* LoadResourceData(LPCSTR type, int id) {
    HRSRC found = FindResourceA(nullptr, MAKEINTRESOURCEA(id), type);
    if (found == nullptr) {
        return nullptr;
    }
    return static_cast<const unsigned char*>(LockResource(LoadResource(nullptr, found)));
}

TEST(DialogTemplate, HasTheWindowAndTheTwoControls) {
    const unsigned char* data = LoadResourceData(MAKEINTRESOURCEA(5), IDD_UPDATE);
    ASSERT_NE(data, nullptr);
    TemplateReader reader(data);
    EXPECT_EQ(reader.Read<WORD>(), 1);       // version
    EXPECT_EQ(reader.Read<WORD>(), 0xFFFF);  // extended template
    EXPECT_EQ(reader.Read<DWORD>(), 0u);     // help id
    EXPECT_EQ(reader.Read<DWORD>(), 0x00040000u);
    EXPECT_EQ(reader.Read<DWORD>(), 0x90C800C0u);
    EXPECT_EQ(reader.Read<WORD>(), 2);  // controls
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

    struct Control {
        DWORD style;
        short x, y, width, height;
        DWORD id;
        std::string windowClass, text;
    };
    const Control expected[] = {
        {0x50800000, 7, 19, 236, 11, IDC_PROGRESS, "msctls_progress32", "Progress1"},
        {0x50020000, 7, 7, 236, 8, IDC_STATUS_TEXT, "#130", ""},
    };
    for (const Control& control : expected) {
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
        for (char& c : windowClass) {
            c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
        }
        // windres writes the predefined static class by name or by ordinal.
        if (windowClass == "static") {
            windowClass = "#130";
        }
        EXPECT_EQ(windowClass, control.windowClass);
        EXPECT_EQ(reader.ReadText(), control.text);
        EXPECT_EQ(reader.Read<WORD>(), 0);  // no creation data
    }
}

#pragma pack(push, 2)
struct IconDirectoryEntry {
    BYTE width, height, colourCount, reserved;
    WORD planes, bitCount;
    DWORD bytes;
    WORD id;
};
#pragma pack(pop)

TEST(Icon, HasA32And16PixelImageOf16Colours) {
    const unsigned char* data = LoadResourceData(MAKEINTRESOURCEA(14), IDI_UPDATE);
    ASSERT_NE(data, nullptr);
    WORD header[3];
    std::memcpy(header, data, sizeof(header));
    EXPECT_EQ(header[1], 1);  // icons
    ASSERT_EQ(header[2], 2);
    std::vector<int> sizes;
    for (int i = 0; i < 2; ++i) {
        IconDirectoryEntry entry;
        std::memcpy(&entry, data + 6 + i * sizeof(entry), sizeof(entry));
        sizes.push_back(entry.width);
        EXPECT_EQ(entry.width, entry.height);
        EXPECT_EQ(entry.colourCount, 16);
        EXPECT_EQ(entry.bitCount, 4);
    }
    EXPECT_THAT(sizes, ::testing::UnorderedElementsAre(32, 16));
    EXPECT_NE(LoadIconA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDI_UPDATE)), nullptr);
}

std::string VersionValue(const std::vector<char>& block, const char* name) {
    char* value = nullptr;
    UINT length = 0;
    const std::string path = std::string("\\StringFileInfo\\040904b0\\") + name;
    if (!VerQueryValueA(block.data(), path.c_str(), reinterpret_cast<void**>(&value), &length) ||
        length == 0) {
        return "<missing>";
    }
    return std::string(value, strnlen(value, length));
}

TEST(VersionBlock, NamesTheProgramAndItsVersion) {
    char path[MAX_PATH];
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeA(path, &ignored);
    ASSERT_GT(size, 0u);
    std::vector<char> block(size);
    ASSERT_TRUE(GetFileVersionInfoA(path, 0, size, block.data()));

    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueA(block.data(), "\\", reinterpret_cast<void**>(&fixed), &length));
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

    WORD* translation = nullptr;
    ASSERT_TRUE(VerQueryValueA(block.data(), "\\VarFileInfo\\Translation",
                               reinterpret_cast<void**>(&translation), &length));
    ASSERT_GE(length, 4u);
    EXPECT_EQ(translation[0], 0x0409);
    EXPECT_EQ(translation[1], 1200);
}

}  // namespace
