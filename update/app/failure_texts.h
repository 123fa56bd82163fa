// The line that says why an update failed: one string of the table per cause,
// filled with the failure's figures; HTTP statuses named from a table of our
// own, never from the server's text.
#pragma once

#include <string>
#include <string_view>

#include "failure_reason.h"

namespace arvendel::app {

// The reason phrase of an HTTP status of 400 or more: "Not Found" for 404;
// for a status the table lacks, the class ("Client Error", "Server Error").
std::string_view HttpStatusPhrase(int status);

// The reason as the status bar shows it: "The server answered 404 (Not Found).".
std::string FailureText(const window::FailureReason& reason);

}  // namespace arvendel::app
