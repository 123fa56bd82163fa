// One JSON document written to a stream, indented. Every text the system
// handles is single-byte in the Windows-1252 code page; texts go out as
// UTF-8.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace arvendel::sitehost {

// A Windows-1252 text as UTF-8. The five bytes the code page leaves
// undefined become the control characters of the same number.
std::string Windows1252ToUtf8(std::string_view text);

class JsonWriter {
  public:
    explicit JsonWriter(std::ostream& out) : out_(out) {}

    void BeginObject();
    void EndObject();
    void BeginArray();
    void EndArray();
    // The name of the next member of the object being written.
    void Key(std::string_view name);
    void String(std::string_view text);
    void Number(std::int64_t value);
    void Bool(bool value);
    void Null();
    // Ends the document with a line end.
    void Finish();

  private:
    void BeforeValue();
    void WriteString(std::string_view text);
    void Open(char bracket);
    void Close(char bracket);
    void Indent();

    std::ostream& out_;
    // For each open object or array: whether it has a member yet.
    std::vector<bool> hasMembers_;
    bool afterKey_ = false;
};

}  // namespace arvendel::sitehost
