// The texts a request brings to the station's web service: form bodies,
// names sent as hexadecimal, and values written to the station's output.
#pragma once

#include <map>
#include <optional>
#include <string>

namespace station {

// "a=1&b=2" with percent escapes and "+" for a space; a pair without "="
// is left out, and a repeated name keeps its last value.
std::map<std::string, std::string> ParseForm(const std::string& body);
// The bytes that two hexadecimal digits each stand for; nothing when
// `hex` is not such a text.
std::optional<std::string> FromHex(const std::string& hex);
// A value from a request on one line of the station's output: in UTF-8
// where it is CP949, control characters, quotes and backslashes as \xNN.
std::string OneLine(const std::string& cp949);

}  // namespace station
