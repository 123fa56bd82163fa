// One SDK header (ABI_HEADER) compiled alone; built as C here and as C++ by
// abi_header_alone.cpp. The checks hold the sizes that the ABI fixes and bind
// every declared export to its binding type, which fails to compile wherever
// the two differ.
#include ABI_HEADER

#define ABI_CHECK(name, condition) typedef char name[(condition) ? 1 : -1]

ABI_CHECK(BooleanResultIsOneByte, sizeof(bool) == 1);
ABI_CHECK(VerbIsFourBytes, sizeof(HttpVerb) == 4);
ABI_CHECK(VerbCodesEndWithUnlink, HttpVerbPost == 0 && HttpVerbUnlink == 6);

extern const GetHostFunction boundGetHost;
const GetHostFunction boundGetHost = &GetHost;
extern const GetLibVersionFunction boundGetLibVersion;
const GetLibVersionFunction boundGetLibVersion = &GetLibVersion;

#ifdef ARVENDEL_LYRICS_PLUGIN_ABI_H
extern const GetLyricsRequestFunction boundGetLyricsRequest;
const GetLyricsRequestFunction boundGetLyricsRequest = &GetLyricsRequest;
extern const GetLyricsFunction boundGetLyrics;
const GetLyricsFunction boundGetLyrics = &GetLyrics;
#endif

#ifdef ARVENDEL_COVER_PLUGIN_ABI_H
extern const LoginFunction boundLogin;
const LoginFunction boundLogin = &Login;
extern const LogoutFunction boundLogout;
const LogoutFunction boundLogout = &Logout;
extern const GetListCoversRequestFunction boundGetListCoversRequest;
const GetListCoversRequestFunction boundGetListCoversRequest = &GetListCoversRequest;
extern const ListCoversFunction boundListCovers;
const ListCoversFunction boundListCovers = &ListCovers;
extern const GetSearchCoversRequestFunction boundGetSearchCoversRequest;
const GetSearchCoversRequestFunction boundGetSearchCoversRequest = &GetSearchCoversRequest;
extern const SearchCoversFunction boundSearchCovers;
const SearchCoversFunction boundSearchCovers = &SearchCovers;
extern const GetImageRequestFunction boundGetImageRequest;
const GetImageRequestFunction boundGetImageRequest = &GetImageRequest;
extern const GetImageURLFunction boundGetImageURL;
const GetImageURLFunction boundGetImageURL = &GetImageURL;
#endif
