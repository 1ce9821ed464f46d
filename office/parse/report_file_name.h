#pragma once

#include <string>
#include <string_view>

namespace office {

// The track of a T94 file by its name, as the handheld names them: "KVT T94 <track> <nnnn>.txt", or with a
// time stamp "KVT T94 <track> <nnnn> <MMDDYY HHMMSS>.txt". A T94 file without its track record names no track
// of its own. Empty for any other name.
std::string TrackOfT94FileName(std::string_view name);

}  // namespace office
