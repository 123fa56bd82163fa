/*
 * Writes JSON piece by piece to a stream, placing commas, line breaks and indentation itself. Each
 * value or key passes through BeforeValue, which consults a stack with one flag per open object or
 * array. Callers must pair every Begin with its End, and inside an object call Key before each
 * value; neither is checked. Strings are converted to UTF-8 first and escaped afterwards.
 */
#include "json_writer.h"

#include <array>
#include <cstdio>

namespace arvendel::sitehost {

namespace {

// The code points of bytes 0x80 to 0x9F; 0 marks the five undefined ones.
constexpr std::array<std::uint16_t, 32> kHighControls = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// Three bytes are enough, as the callers' code points stay below 0x10000. 0x20AC becomes E2 82 AC:
// 0xE0 | 2, 0x80 | 2, 0x80 | 0x2C.
void AppendUtf8(std::string& out, std::uint32_t codePoint) {
    if (codePoint < 0x80) {
        out += static_cast<char>(codePoint);
    } else if (codePoint < 0x800) {
        out += static_cast<char>(0xC0 | (codePoint >> 6));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (codePoint >> 12));
        out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    }
}

}  // namespace

std::string Windows1252ToUtf8(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        std::uint32_t codePoint = byte;
        // Outside 0x80 to 0x9F the code page agrees with Unicode, so the byte is the code point:
        // 0xE9 becomes C3 A9.
        if (byte >= 0x80 && byte < 0xA0 && kHighControls[byte - 0x80] != 0) {
            codePoint = kHighControls[byte - 0x80];
        }
        AppendUtf8(out, codePoint);
    }
    return out;
}

void JsonWriter::Indent() {
    out_ << '\n' << std::string(hasMembers_.size() * 2, ' ');
}

void JsonWriter::BeforeValue() {
    // A value after its key belongs to a member that Key has already separated and indented, so
    // only the flag is cleared.
    if (afterKey_) {
        afterKey_ = false;
        return;
    }
    if (!hasMembers_.empty()) {
        if (hasMembers_.back()) {
            out_ << ',';
        }
        hasMembers_.back() = true;
        Indent();
    }
}

void JsonWriter::Open(char bracket) {
    BeforeValue();
    out_ << bracket;
    // Pushed after BeforeValue, which must mark the new object or array as a member of its parent,
    // not of itself.
    hasMembers_.push_back(false);
}

void JsonWriter::Close(char bracket) {
    const bool hadMembers = hasMembers_.back();
    hasMembers_.pop_back();
    // An empty object or array closes on the same line, as {} or []. The pop comes first so that
    // the bracket is indented at the parent's level.
    if (hadMembers) {
        Indent();
    }
    out_ << bracket;
}

void JsonWriter::BeginObject() {
    Open('{');
}

void JsonWriter::EndObject() {
    Close('}');
}

void JsonWriter::BeginArray() {
    Open('[');
}

void JsonWriter::EndArray() {
    Close(']');
}

void JsonWriter::Key(std::string_view name) {
    BeforeValue();
    // Uses WriteString rather than String, which would call BeforeValue again and put a second
    // comma before the name.
    WriteString(name);
    out_ << ": ";
    afterKey_ = true;
}

void JsonWriter::String(std::string_view text) {
    BeforeValue();
    WriteString(text);
}

void JsonWriter::WriteString(std::string_view text) {
    std::string escaped = "\"";
    for (char c : Windows1252ToUtf8(text)) {
        switch (c) {
            case '"':
                escaped += "\\\"";
                break;
            case '\\':
                escaped += "\\\\";
                break;
            case '\n':
                escaped += "\\n";
                break;
            case '\r':
                escaped += "\\r";
                break;
            case '\t':
                escaped += "\\t";
                break;
            default:
                // The cast matters where char is signed: the bytes of a multi-byte UTF-8 character
                // would be negative and be escaped as controls. The escape takes six characters
                // and a NUL, which fit in code.
                if (static_cast<unsigned char>(c) < 0x20) {
                    char code[8];
                    std::snprintf(code, sizeof code, "\\u%04x", static_cast<unsigned char>(c));
                    escaped += code;
                } else {
                    escaped += c;
                }
        }
    }
    escaped += '"';
    out_ << escaped;
}

void JsonWriter::Number(std::int64_t value) {
    BeforeValue();
    out_ << value;
}

void JsonWriter::Bool(bool value) {
    BeforeValue();
    out_ << (value ? "true" : "false");
}

void JsonWriter::Null() {
    BeforeValue();
    out_ << "null";
}

void JsonWriter::Finish() {
    out_ << '\n';
    out_.flush();
}

}  // namespace arvendel::sitehost
