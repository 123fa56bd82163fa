/*
 * Loads a plug-in library, works out its kind, and hands out its functions bound by name. The
 * constructor accepts a plug-in of unknown kind or with exports missing, as long as it can give
 * its host and version, so that it can still be described. The stricter checks run in Require,
 * which BindLyrics and BindCovers call before they bind anything. Refusals go through Refuse,
 * which puts the path before the reason.
 */
#include "site_plugin.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "exit_status.h"
#include "text_case.h"

namespace arvendel::sitehost {

namespace {

// The longest host name there is (253 characters) and some: a GetHost text
// without a NUL this soon is not a host name.
constexpr std::size_t kLongestHost = 255;

[[noreturn]] void Refuse(const std::string& path, const std::string& why) {
    throw HostFailure(kExitPlugin, path + " " + why);
}

// Both separators count on every platform: "plugins\wsl_a.dll" and "plugins/wsl_a.dll" both give
// "wsl_a.dll".
std::string FileNameOf(const std::string& path) {
    const std::size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Letters, digits, dots and hyphens only, so a scheme, port or path makes it fail. The cast is
// needed because isalnum is undefined for negative char values.
bool IsBareHostName(std::string_view host) {
    return !host.empty() && std::all_of(host.begin(), host.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-';
    });
}

}  // namespace

std::string_view KindName(PluginKind kind) {
    return kind == PluginKind::Lyrics ? "lyrics" : "covers";
}

// The lists are built once and returned by reference. Their order decides which missing export
// RequireWhole names.
const std::vector<std::string>& KindExports(PluginKind kind) {
    static const std::vector<std::string> kLyrics = {"GetHost", "GetLibVersion", "GetLyricsRequest",
                                                     "GetLyrics"};
    static const std::vector<std::string> kCovers = {"GetHost",
                                                     "GetLibVersion",
                                                     "Login",
                                                     "Logout",
                                                     "GetListCoversRequest",
                                                     "ListCovers",
                                                     "GetSearchCoversRequest",
                                                     "SearchCovers",
                                                     "GetImageRequest",
                                                     "GetImageURL"};
    return kind == PluginKind::Lyrics ? kLyrics : kCovers;
}

SitePlugin::SitePlugin(std::string path) : path_(std::move(path)) {
    std::string error;
    library_ = loader::LoadPluginLibrary(path_, error);
    if (!library_) {
        Refuse(path_, "cannot be loaded as a plug-in: " + error);
    }
    exports_ = library_->ExportNames();

    const std::string fileName = FileNameOf(path_);
    // The file name outranks the exports: a "wsl_" file that has only cover functions is still a
    // lyrics plug-in, and RequireWhole then reports what it lacks.
    if (transfer::StartsWithNoCase(fileName, "wsl_")) {
        kind_ = PluginKind::Lyrics;
    } else if (transfer::StartsWithNoCase(fileName, "wcc_")) {
        kind_ = PluginKind::Covers;
    } else {
        // Lyrics is tried first, so a library with both full sets counts as lyrics. If neither set
        // is complete, `kind_` stays unset, which is no failure yet.
        for (PluginKind kind : {PluginKind::Lyrics, PluginKind::Covers}) {
            const std::vector<std::string>& names = KindExports(kind);
            if (std::all_of(names.begin(), names.end(), [this](const std::string& name) {
                    return library_->Find(name.c_str()) != nullptr;
                })) {
                kind_ = kind;
                break;
            }
        }
    }

    const auto getHost = library_->Bind<GetHostFunction>("GetHost");
    const auto getLibVersion = library_->Bind<GetLibVersionFunction>("GetLibVersion");
    // Checked here and not left to MissingExports, because both functions are called just below
    // and the kind may be unknown.
    if (getHost == nullptr || getLibVersion == nullptr) {
        Refuse(path_, std::string("lacks the export ") +
                          (getHost == nullptr ? "GetHost" : "GetLibVersion") +
                          " that every plug-in has");
    }
    const char* host = getHost();
    // Looks at no more than 256 bytes. A result of 255 is a name that just fits; 256 means that no
    // NUL was found in that space, and the text is refused.
    const std::size_t length = host == nullptr ? 0 : strnlen(host, kLongestHost + 1);
    if (host == nullptr || length > kLongestHost || !IsBareHostName({host, length})) {
        Refuse(path_, "misbehaved: GetHost gave no bare host name");
    }
    // Copied, so `host_` does not depend on how long the plug-in keeps its buffer.
    host_.assign(host, length);
    version_ = getLibVersion();
}

// Empty for a plug-in of no kind too, so an empty result alone does not show that it is whole;
// RequireWhole tests the kind first.
std::vector<std::string> SitePlugin::MissingExports() const {
    std::vector<std::string> missing;
    if (kind_) {
        for (const std::string& name : KindExports(*kind_)) {
            if (library_->Find(name.c_str()) == nullptr) {
                missing.push_back(name);
            }
        }
    }
    return missing;
}

void SitePlugin::RequireWhole() const {
    if (!kind_) {
        Refuse(path_, "is neither a lyrics plug-in (wsl_*) nor a cover plug-in (wcc_*)");
    }
    const std::vector<std::string> missing = MissingExports();
    if (!missing.empty()) {
        Refuse(path_, "lacks the export " + missing.front() + " of a " +
                          std::string(KindName(*kind_)) + " plug-in");
    }
}

// A wrong kind is reported before missing exports, as the more useful message. An unset kind
// passes the first test and is refused in RequireWhole.
void SitePlugin::Require(PluginKind kind) const {
    if (kind_ && *kind_ != kind) {
        Refuse(path_, "is a " + std::string(KindName(*kind_)) + " plug-in; this command needs a " +
                          std::string(KindName(kind)) + " plug-in");
    }
    RequireWhole();
    // Only an equal version will do; a newer one is refused like an older one.
    if (version_ != kLibVersion) {
        Refuse(path_, "speaks plug-in interface version " + std::to_string(version_) +
                          ", not version " + std::to_string(kLibVersion));
    }
}

// The pointers lead into the library that this object owns, so the SitePlugin must be kept for as
// long as they are used. Require has already found every name bound here.
LyricsExports SitePlugin::BindLyrics() const {
    Require(PluginKind::Lyrics);
    LyricsExports exports;
    exports.getLyricsRequest = library_->Bind<GetLyricsRequestFunction>("GetLyricsRequest");
    exports.getLyrics = library_->Bind<GetLyricsFunction>("GetLyrics");
    return exports;
}

CoverExports SitePlugin::BindCovers() const {
    Require(PluginKind::Covers);
    CoverExports exports;
    exports.login = library_->Bind<LoginFunction>("Login");
    exports.logout = library_->Bind<LogoutFunction>("Logout");
    exports.getListCoversRequest =
        library_->Bind<GetListCoversRequestFunction>("GetListCoversRequest");
    exports.listCovers = library_->Bind<ListCoversFunction>("ListCovers");
    exports.getSearchCoversRequest =
        library_->Bind<GetSearchCoversRequestFunction>("GetSearchCoversRequest");
    exports.searchCovers = library_->Bind<SearchCoversFunction>("SearchCovers");
    exports.getImageRequest = library_->Bind<GetImageRequestFunction>("GetImageRequest");
    exports.getImageURL = library_->Bind<GetImageURLFunction>("GetImageURL");
    return exports;
}

}  // namespace arvendel::sitehost
