// wxWidgets platform code: the updater's run on Linux.
#include "wx_app_platform.h"

#include <curl/curl.h>
#include <signal.h>
#include <spawn.h>

#include "update_dialog.h"

extern char** environ;

namespace arvendel::app::wxui {

WxAppPlatform::~WxAppPlatform() {
    if (networkStarted_) {
        curl_global_cleanup();
    }
}

bool WxAppPlatform::StartNetwork() {
    networkStarted_ = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    return networkStarted_;
}

void WxAppPlatform::ShowMessage(std::string_view text) {
    messages_.Show(text);
}

DialogOutcome WxAppPlatform::RunDialog() {
    UpdateDialog dialog(procedure_, messages_);
    // The engine's message boxes are shown on the GUI thread while it runs.
    messages_.SetLifetime(dialog.lifetime());
    dialog.RunModal();
    return {dialog.programFolder(), dialog.worker()};
}

void WxAppPlatform::StartHost(const std::string& programPath) {
    StartProgram(programPath);
}

bool StartProgram(const std::string& programPath) {
    // The updater ends right after the start and never waits for the host;
    // ignoring SIGCHLD lets the system reap it should it end first. The host
    // itself gets the default disposition back.
    signal(SIGCHLD, SIG_IGN);
    posix_spawnattr_t attributes;
    if (posix_spawnattr_init(&attributes) != 0) {
        return false;
    }
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGCHLD);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);

    std::string path = programPath;
    char* arguments[] = {path.data(), nullptr};
    pid_t child = 0;
    const int result = posix_spawn(&child, path.c_str(), nullptr, &attributes, arguments, environ);
    posix_spawnattr_destroy(&attributes);
    return result == 0;
}

}  // namespace arvendel::app::wxui
