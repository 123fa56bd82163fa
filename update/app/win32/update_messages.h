// Windows platform code: the private window messages of the update dialog.
#pragma once

#include <windows.h>

namespace arvendel::app::win32 {

// Sent by the worker after a successful update; ends the dialog's modal loop.
inline constexpr UINT kUpdateFinishedMessage = WM_USER + 3;

}  // namespace arvendel::app::win32
