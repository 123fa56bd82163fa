/*
 * Turns the worker's reports into control calls: steps and figures become strings or numbers, and
 * each adapter forwards them to the one control it refers to. The adapters keep no state and do
 * not own their controls, which must outlive them. Threading, coalescing and the check for a
 * closing window are left to the controls.
 */
#include "window_mapping.h"

#include "failure_texts.h"
#include "transfer_texts.h"

namespace arvendel::app {

UiStringId StepString(window::UpdateStep step) {
    switch (step) {
        case window::UpdateStep::Downloading:
            return UiStringId::IDS_DOWNLOADING;
        case window::UpdateStep::Installing:
            return UiStringId::IDS_INSTALLING;
        case window::UpdateStep::InstallFailed:
            return UiStringId::IDS_INSTALL_FAILED;
        case window::UpdateStep::InstallDone:
            return UiStringId::IDS_INSTALL_DONE;
        case window::UpdateStep::Restoring:
            return UiStringId::IDS_RESTORING;
        case window::UpdateStep::RestoreFailed:
            return UiStringId::IDS_RESTORE_FAILED;
        case window::UpdateStep::RestoreDone:
            return UiStringId::IDS_RESTORE_DONE;
        case window::UpdateStep::NoPreviousVersion:
            return UiStringId::IDS_NO_PREVIOUS_VERSION;
    }
    // Reached only by a value outside the enumerators, which then reads as a failed install.
    return UiStringId::IDS_INSTALL_FAILED;
}

void ProgressOnControl::ShowAtZero() {
    // Emptied before it shows, so that the last run's position never flashes.
    control_.SetPosition(0);
    control_.Show();
}

void ProgressOnControl::SetTotal(std::uint32_t total) {
    control_.SetRange(total);
}

// `done` is the amount so far, not an increment: after SetTotal(2000), Advance(500) fills a
// quarter of the bar.
void ProgressOnControl::Advance(std::uint32_t done) {
    control_.SetPosition(done);
}

void ProgressOnControl::Hide() {
    control_.Hide();
}

void TransferStatusOnBar::ShowName(std::string_view name) {
    bar_.SetPartText(kNamePart, name);
}

void TransferStatusOnBar::ShowAmount(std::uint32_t received, std::uint32_t total) {
    bar_.SetPartText(kAmountPart, AmountText(received, total));
}

void TransferStatusOnBar::ShowPercent(std::uint64_t percent) {
    bar_.SetPartText(kPercentPart, PercentText(percent));
}

void TransferStatusOnBar::ShowRate(double kilobytesPerSecond) {
    bar_.SetPartText(kRatePart, RateText(kilobytesPerSecond));
}

// Blanks the four figures but leaves the bar visible and its parts in place.
void TransferStatusOnBar::Clear() {
    for (const int part : {kNamePart, kAmountPart, kPercentPart, kRatePart}) {
        bar_.SetPartText(part, "");
    }
}

void TransferStatusOnBar::Hide() {
    bar_.Hide();
}

// On Windows ShowLine makes the bar a single part, and nothing here splits it again, so figures
// belong before this call.
void TransferStatusOnBar::ShowFailure(const window::FailureReason& reason) {
    bar_.ShowLine(FailureText(reason));
}

// On Windows this text is sent rather than posted, so the caller can wait up to ten seconds for
// the window thread.
void StatusTextOnLine::Show(window::UpdateStep step) {
    line_.SetText(UiString(StepString(step)));
}

// The Windows box does not consult WindowLifetime, so it appears even once the dialog is closing,
// and holds the caller until dismissed.
void MessageBoxesOnPlatform::ShowNetworkFailure(std::string_view systemText) {
    box_.Show(systemText);
}

void MessageBoxesOnPlatform::ShowOutOfMemory() {
    box_.Show(kErrorAllocatingMemory);
}

}  // namespace arvendel::app
