#include "office/web/track_drawing.h"

#include "office/web/html.h"

namespace office {

namespace {

constexpr int kCarWidth = 96;
constexpr int kGap = 8;
constexpr int kCarHeight = 44;
constexpr int kLeft = 70;  // room for the end's name

}  // namespace

std::string TrackDrawing(const std::string& track, const std::string& orientation,
                         const std::vector<VehicleRow>& vehicles) {
    bool spots = false;
    for (const VehicleRow& v : vehicles) spots = spots || !v.spot.empty();
    const int height = kCarHeight + (spots ? 40 : 24);
    const int width = kLeft + static_cast<int>(vehicles.size()) * (kCarWidth + kGap) + 10;
    std::string svg = "<svg class=\"track\" data-track=\"" + Html(track) +
                      "\" xmlns=\"http://www.w3.org/2000/svg\" width=\"" + std::to_string(width) + "\" height=\"" +
                      std::to_string(height) + "\" role=\"img\" aria-label=\"Track " + Html(track) + "\">";
    const int rail = 8 + kCarHeight + 6;
    svg += "<line x1=\"0\" y1=\"" + std::to_string(rail) + "\" x2=\"" + std::to_string(width) + "\" y2=\"" +
           std::to_string(rail) + "\" stroke=\"#777\" stroke-width=\"2\"/>";
    svg += "<text x=\"2\" y=\"30\" font-size=\"11\">" + Html(orientation.empty() ? "start" : orientation + " end") +
           "</text>";
    for (std::size_t i = 0; i < vehicles.size(); ++i) {
        const VehicleRow& v = vehicles[i];
        const bool loco = v.type == "Locomotive";
        const int x = kLeft + static_cast<int>(i) * (kCarWidth + kGap);
        svg += "<g class=\"car" + std::string(loco ? " locomotive" : "") + "\" data-position=\"" +
               std::to_string(v.position) + "\">";
        svg += "<rect x=\"" + std::to_string(x) + "\" y=\"8\" width=\"" + std::to_string(kCarWidth) + "\" height=\"" +
               std::to_string(kCarHeight) + "\" rx=\"4\" fill=\"" + (loco ? "#345" : "#dde6ee") +
               "\" stroke=\"#345\"/>";
        const std::string color = loco ? "#fff" : "#000";
        svg += "<text x=\"" + std::to_string(x + 6) + "\" y=\"24\" font-size=\"12\" fill=\"" + color + "\">" +
               Html(v.initial) + (loco ? " LOCO" : "") + "</text>";
        svg += "<text x=\"" + std::to_string(x + 6) + "\" y=\"42\" font-size=\"13\" fill=\"" + color + "\">" +
               Html(v.number) + "</text>";
        if (spots) {
            svg += "<text class=\"spot\" x=\"" + std::to_string(x + 6) + "\" y=\"" + std::to_string(rail + 18) +
                   "\" font-size=\"11\">" + Html(v.spot.empty() ? "" : "spot " + v.spot) + "</text>";
        }
        svg += "</g>";
    }
    svg += "</svg>";
    return svg;
}

}  // namespace office
