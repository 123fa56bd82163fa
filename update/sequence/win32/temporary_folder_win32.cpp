// Windows platform code: the temporary folder as GetTempPathW reports it, in
// the UTF-8 of every path.
#include <windows.h>

#include "package_file.h"
#include "wide_path.h"

namespace arvendel::sequence {

std::string TemporaryFolder() {
    wchar_t buffer[MAX_PATH + 1];
    const DWORD length = GetTempPathW(MAX_PATH + 1, buffer);
    std::string folder =
        length > 0 && length <= MAX_PATH ? Utf8Path(std::wstring_view(buffer, length)) : ".\\";
    if (folder.back() != '\\' && folder.back() != '/') {
        folder.push_back('\\');
    }
    return folder;
}

}  // namespace arvendel::sequence
