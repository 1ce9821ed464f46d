#pragma once

#include <string>
#include <string_view>

namespace comm {

// Standard Base64 (RFC 4648 section 4) with "=" padding, no line breaks: the form AUTH LOGIN sends the
// user name and password in.
std::string Base64Encode(std::string_view bytes);

}  // namespace comm
