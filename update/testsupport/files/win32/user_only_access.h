// Windows platform code: whether a file's access list lets nobody in but the
// user (and the system account, which reads every file anyway).
#pragma once

#include <string>

namespace arvendel::testsupport {

// Empty when only the user and the system account are allowed in and the
// user is; otherwise what is wrong.
std::string UserOnlyAccessProblem(const std::wstring& path);

}  // namespace arvendel::testsupport
