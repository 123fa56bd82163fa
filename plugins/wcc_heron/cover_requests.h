// The requests of the cover site: the list of covers under one initial
// character, a search, a scan's view page, and the account requests, which
// fetch nothing. Each takes the site's host name so that the same code serves
// any build setting.
#pragma once

#include <cstdint>
#include <string_view>

#include "text_writer.h"

namespace heron {

// "http://" + host + "/list.php?category=audio&pattern=" + the pattern
// character of `letter`. An empty letter leaves the pattern empty.
void WriteListAddress(plugins::TextWriter& url, std::string_view host, const char* letter);

void BuildEmptyRequest(char* url, std::int32_t* verb, char* headers, char* body);
void BuildListCoversRequest(std::string_view host, const char* letter, char* url,
                            std::int32_t* verb, char* headers, char* body);
void BuildSearchCoversRequest(std::string_view host, const char* searchText, char* url,
                              std::int32_t* verb, char* headers, char* body);
void BuildImageRequest(std::string_view host, const char* coverId, char* url, std::int32_t* verb,
                       char* headers, char* body);

}  // namespace heron
