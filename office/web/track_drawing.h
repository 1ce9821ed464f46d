#pragma once

#include <string>
#include <vector>

#include "office/store/report_store.h"

namespace office {

// A track drawn as a row of its cars (inline SVG), in order from the end the clerk started at, which is on
// the left and named: each car a box with its initial and number, its spot under it where the track has
// spots, a locomotive drawn dark and marked "LOCO".
std::string TrackDrawing(const std::string& track, const std::string& orientation,
                         const std::vector<VehicleRow>& vehicles);

}  // namespace office
