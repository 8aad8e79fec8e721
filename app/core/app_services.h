#pragma once

#include "core/app_version_info.h"
#include "core/shared_task.h"

class AiSharingController;
class ApiClient;
class AppClock;
class AuthSessionController;
class BinaryMessenger;
class ImageFileCache;
class MediaFileCache;
class PhotoLibrary;
class Preferences;
struct AppConfig;

// The core services the composition root makes once and lends to the areas' modules. All of
// them outlive every module and page.
struct AppServices
{
    const AppConfig &config;
    BinaryMessenger &messenger;
    Preferences &preferences;
    AuthSessionController &session;
    ApiClient &api;
    AiSharingController &aiSharing;
    ImageFileCache &imageCache;
    MediaFileCache &mediaCache;
    // The time of every area: timers, waits, "now".
    AppClock &clock;
    SharedTask<AppVersionInfo> versionInfo;
    // The picture and video folders saves go to; none refuses saving.
    const PhotoLibrary *photoLibrary = nullptr;
};
