// A site plug-in as the host sees it: the library, its kind, its host and
// version, and its exports bound by name for the kind.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cover_plugin_abi.h"
#include "lyrics_plugin_abi.h"
#include "plugin_library.h"

namespace arvendel::sitehost {

enum class PluginKind { Lyrics, Covers };

// "lyrics" or "covers".
std::string_view KindName(PluginKind kind);
// The exports that every plug-in of `kind` has, GetHost and GetLibVersion
// included, in the order the interface lists them.
const std::vector<std::string>& KindExports(PluginKind kind);

// The plug-in interface's version that the host speaks.
inline constexpr std::int32_t kLibVersion = 1;

struct LyricsExports {
    GetLyricsRequestFunction getLyricsRequest = nullptr;
    GetLyricsFunction getLyrics = nullptr;
};

struct CoverExports {
    LoginFunction login = nullptr;
    LogoutFunction logout = nullptr;
    GetListCoversRequestFunction getListCoversRequest = nullptr;
    ListCoversFunction listCovers = nullptr;
    GetSearchCoversRequestFunction getSearchCoversRequest = nullptr;
    SearchCoversFunction searchCovers = nullptr;
    GetImageRequestFunction getImageRequest = nullptr;
    GetImageURLFunction getImageURL = nullptr;
};

class SitePlugin {
  public:
    // Loads the plug-in at `path`, tells its kind (by its file name, "wsl_"
    // lyrics and "wcc_" covers, else by the exports it has), and asks it for
    // its host and version. HostFailure (kExitPlugin) when it cannot be
    // loaded, lacks GetHost or GetLibVersion, or gives no usable host name.
    explicit SitePlugin(std::string path);

    const std::string& path() const { return path_; }
    std::optional<PluginKind> kind() const { return kind_; }
    const std::string& host() const { return host_; }
    std::int32_t version() const { return version_; }
    // Every function the library exports, sorted.
    const std::vector<std::string>& exports() const { return exports_; }
    // The exports of its kind that it lacks.
    std::vector<std::string> MissingExports() const;
    // HostFailure (kExitPlugin) when it is of no kind or lacks an export of
    // its kind.
    void RequireWhole() const;

    // The exports for a command that needs a plug-in of that kind.
    // HostFailure (kExitPlugin) when the plug-in is of another kind or of
    // none, lacks one of them, or speaks another interface version.
    LyricsExports BindLyrics() const;
    CoverExports BindCovers() const;

  private:
    void Require(PluginKind kind) const;

    std::string path_;
    std::unique_ptr<loader::PluginLibrary> library_;
    std::optional<PluginKind> kind_;
    std::string host_;
    std::int32_t version_ = 0;
    std::vector<std::string> exports_;
};

}  // namespace arvendel::sitehost
