// The requests of a delta update over the transfer engine: the package's end
// by a suffix range through the whole download's own step (so that a server
// that ignores ranges answers with the whole download), then each span as a
// single range of its own to the address the redirects led to, carrying
// If-Range with the first answer's validator.
#pragma once

#include <string>

#include "delta_update.h"

namespace arvendel::sequence {

class HttpPackageFetcher : public PackageFetcher {
  public:
    // Both borrowed for the fetcher's life.
    HttpPackageFetcher(UpdateJob& job, const UpdateEnvironment& environment);

    FetchAnswer FetchEnd(std::uint64_t length) override;
    FetchAnswer FetchSpan(const ByteSpan& span, std::uint64_t fetchedBefore,
                          std::uint64_t bytesNeeded) override;

  private:
    UpdateJob& job_;
    const UpdateEnvironment& environment_;
    std::string url_;
    std::string validator_;
};

}  // namespace arvendel::sequence
