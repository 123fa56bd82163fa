/*
 * Turns the reason an update failed into the text shown to the user. The cause selects a string
 * from the UI strings, and the status, release or file name that belongs to it is filled in printf
 * style. For a server status, a phrase is looked up in a fixed table first.
 */
#include "failure_texts.h"

#include <cstdio>
#include <vector>

#include "ui_strings.h"

namespace arvendel::app {

namespace {

struct StatusPhrase {
    int status;
    std::string_view phrase;
};

constexpr StatusPhrase kStatusPhrases[] = {
    {400, "Bad Request"},
    {401, "Unauthorized"},
    {402, "Payment Required"},
    {403, "Forbidden"},
    {404, "Not Found"},
    {405, "Method Not Allowed"},
    {406, "Not Acceptable"},
    {407, "Proxy Authentication Required"},
    {408, "Request Timeout"},
    {409, "Conflict"},
    {410, "Gone"},
    {411, "Length Required"},
    {412, "Precondition Failed"},
    {413, "Content Too Large"},
    {414, "URI Too Long"},
    {415, "Unsupported Media Type"},
    {416, "Range Not Satisfiable"},
    {417, "Expectation Failed"},
    {421, "Misdirected Request"},
    {422, "Unprocessable Content"},
    {423, "Locked"},
    {424, "Failed Dependency"},
    {425, "Too Early"},
    {426, "Upgrade Required"},
    {428, "Precondition Required"},
    {429, "Too Many Requests"},
    {431, "Request Header Fields Too Large"},
    {451, "Unavailable For Legal Reasons"},
    {500, "Internal Server Error"},
    {501, "Not Implemented"},
    {502, "Bad Gateway"},
    {503, "Service Unavailable"},
    {504, "Gateway Timeout"},
    {505, "HTTP Version Not Supported"},
    {506, "Variant Also Negotiates"},
    {507, "Insufficient Storage"},
    {508, "Loop Detected"},
    {510, "Not Extended"},
    {511, "Network Authentication Required"},
};

// The string `id` with its conversions filled; the texts may be longer than
// any fixed buffer (a deep file name).
template <typename... Args>
std::string Format(UiStringId id, Args... args) {
    // The format is known only at run time, so the compiler cannot check it: the conversions in
    // each UI string must match the arguments passed for it in number, order and type.
    const std::string format(UiString(id));
    // Without arguments the string is returned untouched, so a percent sign in it needs no
    // doubling.
    if constexpr (sizeof...(Args) == 0) {
        return format;
    } else {
        // The first call only measures. Its result leaves out the NUL, so a text of 12 characters
        // needs a buffer of 13, and 12 are returned.
        const int length = std::snprintf(nullptr, 0, format.c_str(), args...);
        // A negative length means the text could not be formatted; the raw string is shown
        // instead.
        if (length < 0) {
            return format;
        }
        std::vector<char> text(static_cast<std::size_t>(length) + 1);
        std::snprintf(text.data(), text.size(), format.c_str(), args...);
        return std::string(text.data(), static_cast<std::size_t>(length));
    }
}

}  // namespace

std::string_view HttpStatusPhrase(int status) {
    for (const StatusPhrase& known : kStatusPhrases) {
        if (known.status == status) {
            // The view points into a string literal and stays valid for the whole run.
            return known.phrase;
        }
    }
    // For codes the table lacks, 599 gives "Server Error" and 418 "Client Error". Anything below
    // 400 would also get the latter.
    return status >= 500 ? "Server Error" : "Client Error";
}

std::string FailureText(const window::FailureReason& reason) {
    using window::FailureCause;
    switch (reason.cause) {
        case FailureCause::NoPackage:
            return Format(UiStringId::IDS_REASON_NO_PACKAGE);
        case FailureCause::ServerStatus:
            // The phrase is copied into a string because a view promises no NUL at its end. The
            // temporary lives until Format has returned.
            return Format(UiStringId::IDS_REASON_SERVER_STATUS, reason.status,
                          std::string(HttpStatusPhrase(reason.status)).c_str());
        case FailureCause::NotAPackage:
            return Format(UiStringId::IDS_REASON_NOT_A_PACKAGE);
        case FailureCause::WrongKey:
            return Format(UiStringId::IDS_REASON_WRONG_KEY);
        case FailureCause::OlderRelease:
            return Format(UiStringId::IDS_REASON_OLDER_RELEASE, reason.release.c_str(),
                          reason.installed.c_str());
        case FailureCause::DamagedPackage:
            return Format(UiStringId::IDS_REASON_DAMAGED_PACKAGE);
        case FailureCause::FileInUse:
            return Format(UiStringId::IDS_REASON_FILE_IN_USE, reason.file.c_str());
        case FailureCause::AccessDenied:
            return Format(UiStringId::IDS_REASON_ACCESS_DENIED, reason.file.c_str());
        case FailureCause::DiskFull:
            return Format(UiStringId::IDS_REASON_DISK_FULL);
        case FailureCause::WriteFailed:
            return Format(UiStringId::IDS_REASON_WRITE_FAILED, reason.file.c_str());
        case FailureCause::NoBackup:
            return Format(UiStringId::IDS_REASON_NO_BACKUP);
        case FailureCause::Certificate:
            return Format(UiStringId::IDS_REASON_CERTIFICATE);
        case FailureCause::RedirectRefused:
            return Format(UiStringId::IDS_REASON_REDIRECT_REFUSED);
        case FailureCause::DigestMismatch:
            return Format(UiStringId::IDS_REASON_DIGEST_MISMATCH);
        // Leaves the switch for the general text below, which also serves a value that matches no
        // case.
        case FailureCause::Other:
            break;
    }
    return Format(UiStringId::IDS_REASON_OTHER);
}

}  // namespace arvendel::app
