// Linux platform code: the process's standard streams, the locale's
// character set and the permissions of a file it writes.
#include <iconv.h>
#include <langinfo.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <cstring>

#include "json_writer.h"
#include "process_setup.h"

namespace arvendel::sitehost {

void PrepareProcess() {
    // Only the character set: numbers keep the C locale's form.
    std::setlocale(LC_CTYPE, "");
}

bool StandardErrorIsTerminal() {
    return isatty(STDERR_FILENO) == 1;
}

std::string TerminalText(std::string_view windows1252) {
    const char* const charset = nl_langinfo(CODESET);
    if (std::strcmp(charset, "UTF-8") == 0) {
        return Windows1252ToUtf8(windows1252);
    }
    // Any other character set through iconv, a character it lacks as its
    // nearest likeness; where iconv knows no way, the bytes as they are.
    const std::string target = std::string(charset) + "//TRANSLIT";
    const iconv_t conversion = iconv_open(target.c_str(), "WINDOWS-1252");
    if (conversion == reinterpret_cast<iconv_t>(-1)) {
        return std::string(windows1252);
    }
    std::string in(windows1252);
    std::string out;
    char* inNext = in.data();
    std::size_t inLeft = in.size();
    char buffer[4096];
    while (inLeft > 0) {
        char* outNext = buffer;
        std::size_t outLeft = sizeof buffer;
        const std::size_t done = iconv(conversion, &inNext, &inLeft, &outNext, &outLeft);
        out.append(buffer, outNext);
        if (done == static_cast<std::size_t>(-1) && errno != E2BIG) {
            // A character without any likeness: a question mark, and on.
            out += '?';
            ++inNext;
            --inLeft;
        }
    }
    iconv_close(conversion);
    return out;
}

void GiveUsualPermissions(const std::string& path) {
    const mode_t mask = umask(0);
    umask(mask);
    chmod(path.c_str(), 0666 & ~mask);
}

}  // namespace arvendel::sitehost
