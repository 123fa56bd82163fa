// wxWidgets platform code: the window operations, marshalled to the GUI thread.
#include "wx_window_ports.h"

#include <wx/gauge.h>
#include <wx/msgdlg.h>
#include <wx/stattext.h>
#include <wx/statusbr.h>
#include <wx/thread.h>

#include <algorithm>
#include <climits>
#include <string>

namespace arvendel::app::wxui {
namespace {

// The texts are single-byte; each byte is shown as its own character.
wxString ToWx(std::string_view text) {
    return wxString::From8BitData(text.data(), text.size());
}

}  // namespace

void WxProgressBar::SetPosition(std::uint32_t position) {
    // The position is stored in pending_ first. When SetPosition returns false nothing more is
    // posted, because an update already in the queue takes the latest value.
    if (gauge_ == nullptr || !pending_.SetPosition(position)) {
        return;
    }
    if (!lifetime_->Post([this] {
            if (auto latest = pending_.TakePosition()) {
                ApplyPosition(*latest);
            }
        })) {
        // The refused update will never take its value, so the waiting mark is withdrawn.
        // Otherwise later positions would count on an update that is not in the queue.
        pending_.CancelPosition();
    }
}

void WxProgressBar::SetRange(std::uint32_t high) {
    if (gauge_ == nullptr || !pending_.SetRange({0, high})) {
        return;
    }
    if (!lifetime_->Post([this] {
            if (auto latest = pending_.TakeRange()) {
                ApplyRange(*latest);
            }
        })) {
        pending_.CancelRange();
    }
}

void WxProgressBar::ApplyRange(PendingProgress::Range range) {
    low_ = range.low;
    high_ = std::max(range.low, range.high);
    const std::uint32_t span = high_ - low_;
    // The divisor that makes the span fit an int. A span of 100 gives 0 + 1 = 1, so nothing is
    // scaled; the largest span, 4294967295, gives 2 + 1 = 3 and a gauge range of 1431655765.
    scale_ = span / static_cast<std::uint32_t>(INT_MAX) + 1;
    // An empty range shows an empty bar.
    gauge_->SetRange(std::max<int>(1, static_cast<int>(span / scale_)));
    // A position applied while the old range held may have been clipped.
    if (auto position = pending_.LatestPosition()) {
        ApplyPosition(*position);
    } else {
        gauge_->SetValue(0);
    }
}

void WxProgressBar::ApplyPosition(std::uint32_t position) {
    // Like the native control: a position outside the range shows as its end.
    const std::uint32_t clipped = std::clamp(position, low_, high_);
    // With low_ 0 and scale_ 3, position 3000000000 becomes 1000000000. An empty range gives 0,
    // although the gauge itself then has range 1.
    const int value = high_ == low_ ? 0 : static_cast<int>((clipped - low_) / scale_);
    // Until the first ApplyRange the gauge's own range need not match high_, so the value is
    // limited to what the gauge has.
    gauge_->SetValue(std::min(value, gauge_->GetRange()));
}

void WxProgressBar::Show() {
    if (gauge_ != nullptr) {
        lifetime_->Post([gauge = gauge_] { gauge->Show(); });
    }
}

void WxProgressBar::Hide() {
    if (gauge_ != nullptr) {
        lifetime_->Post([gauge = gauge_] { gauge->Hide(); });
    }
}

void WxStatusBar::SetPartText(int part, std::string_view text) {
    if (bar_ == nullptr || !pending_.SetPart(part, text)) {
        return;
    }
    if (!lifetime_->Post([this, part] {
            if (auto latest = pending_.TakePart(part)) {
                bar_->SetStatusText(ToWx(*latest), part);
            }
        })) {
        pending_.CancelPart(part);
    }
}

void WxStatusBar::ShowLine(std::string_view text) {
    if (bar_ == nullptr) {
        return;
    }
    // The text is converted before posting, since the caller's view may be gone when the GUI
    // thread runs this. Going down to one field drops the other parts.
    lifetime_->Post([bar = bar_, line = ToWx(text)] {
        bar->SetFieldsCount(1);
        bar->SetStatusText(line, 0);
    });
}

void WxStatusBar::Show() {
    ShowBar(true);
}
void WxStatusBar::Hide() {
    ShowBar(false);
}

void WxStatusBar::ShowBar(bool show) {
    if (bar_ != nullptr) {
        lifetime_->Post([bar = bar_, show] { bar->Show(show); });
    }
}

void WxStatusText::SetText(std::string_view text) {
    if (text_ == nullptr) {
        return;
    }
    // Call makes the worker wait until the label is set, and Update paints it at once instead of
    // at the next paint event.
    lifetime_->Call([label = ToWx(text), control = text_] {
        control->SetLabelText(label);
        control->Update();
    });
}

void WxFinishNotice::SendUpdateFinished() {
    if (handler_) {
        lifetime_->Call(handler_);
    }
}

void WxMessageBoxes::Show(std::string_view text) {
    const wxString message = ToWx(text);
    auto show = [message] { wxMessageBox(message, "Update", wxOK); };
    // On the GUI thread the box needs no lifetime link, so it also works before SetLifetime. From
    // another thread without a link, nothing is shown.
    if (wxThread::IsMain()) {
        show();
    } else if (lifetime_) {
        lifetime_->Call(show);
    }
}

}  // namespace arvendel::app::wxui
