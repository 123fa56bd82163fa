// The update dialog's controls as each platform offers them: the window ports
// of update/window are mapped onto these (window_mapping.h). Every call is
// safe from the worker's thread; none but SetText waits for the window.
#pragma once

#include <cstdint>
#include <string_view>

namespace arvendel::app {

class ProgressControl {
  public:
    virtual ~ProgressControl() = default;
    virtual void SetPosition(std::uint32_t position) = 0;
    // The range 0 to `high`.
    virtual void SetRange(std::uint32_t high) = 0;
    virtual void Show() = 0;
    virtual void Hide() = 0;
};

// The five-part status bar. The text is copied before the call returns.
class StatusBarControl {
  public:
    virtual ~StatusBarControl() = default;
    virtual void SetPartText(int part, std::string_view text) = 0;
    // One text across the whole bar, in place of its parts, for the rest of
    // the window's life.
    virtual void ShowLine(std::string_view text) = 0;
    virtual void Show() = 0;
    virtual void Hide() = 0;
};

// The line of status text above the progress bar: synchronous, it returns
// once the window shows the text, or at once when the window is gone or
// closing.
class StatusLineControl {
  public:
    virtual ~StatusLineControl() = default;
    virtual void SetText(std::string_view text) = 0;
};

// A modal message box with an OK button, titled with the program's name.
class PlatformMessageBox {
  public:
    virtual ~PlatformMessageBox() = default;
    virtual void Show(std::string_view text) = 0;
};

}  // namespace arvendel::app
