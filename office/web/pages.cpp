#include "office/web/pages.h"

#include <map>

#include "office/web/html.h"
#include "office/web/track_drawing.h"

namespace office {

namespace {

constexpr int kReportsListed = 200;

std::string ReportLink(std::int64_t id) {
    return "<a href=\"/reports/" + std::to_string(id) + "\">report " + std::to_string(id) + "</a>";
}

std::string Handheld(const std::string& reader, const std::string& serial) {
    if (reader.empty() && serial.empty()) return "(not named by the channel)";
    return Html(reader) + (serial.empty() ? "" : " / " + Html(serial));
}

std::string ManualText(const std::optional<bool>& manual) {
    if (!manual) return "";
    return *manual ? "by hand" : "tag";
}

// A yard's consist is shown under its track's heading; a report's cars may stand on several tracks.
enum class TrackColumn { Without, With };

std::string VehicleTable(const std::vector<VehicleRow>& vehicles, TrackColumn track) {
    const bool withTrack = track == TrackColumn::With;
    std::string html = "<table class=\"consist\"><tr><th>Position</th>";
    if (withTrack) html += "<th>Track</th>";
    html +=
        "<th>Car</th><th>Type</th><th>Spot</th><th>Side</th><th>Read</th><th>Entry</th><th>Status</th>"
        "<th>Consist</th><th>Maint 1</th><th>Maint 2</th><th>User fields</th></tr>";
    for (const VehicleRow& v : vehicles) {
        std::string user;
        for (const std::string& u : v.user) {
            if (u.empty()) continue;
            if (!user.empty()) user += ", ";
            user += u;
        }
        html += "<tr><td>" + std::to_string(v.position) + "</td>";
        if (withTrack) html += "<td>" + Html(v.track) + "</td>";
        html += "<td class=\"car-id\">" + Html(v.initial + " " + v.number) + "</td><td>" + Html(v.type) + "</td><td>" +
                Html(v.spot) + "</td><td>" + Html(v.side) + "</td><td>" + TimeText(v.readAt) + "</td><td>" +
                ManualText(v.manual) + "</td><td>" + Html(v.status) + "</td><td>" + Html(v.consist) + "</td><td>" +
                Html(v.maint1) + "</td><td>" + Html(v.maint2) + "</td><td>" + Html(user) + "</td></tr>";
    }
    return html + "</table>";
}

}  // namespace

std::string YardsPage(ReportStore& store) {
    const std::vector<TrackSummary> tracks = store.LatestTracks();
    std::string html;
    if (tracks.empty()) html += "<p>No report has been received yet.</p>";
    std::string yard = "\x01";  // no yard is named so
    for (const TrackSummary& t : tracks) {
        if (t.yard != yard) {
            yard = t.yard;
            html += "<h2 class=\"yard\">" + (yard.empty() ? std::string("Yard not named") : "Yard " + Html(yard)) +
                    "</h2>\n";
        }
        const std::vector<VehicleRow> consist = store.Consist(t.reportId, t.track);
        html += "<section class=\"track\" id=\"track-" + Html(t.track) + "\"><h3>Track " +
                Html(t.track.empty() ? "(not named)" : t.track) + "</h3>\n<p>" + std::to_string(t.vehicleCount) +
                (t.vehicleCount == 1 ? " car" : " cars") + ", written " + TimeText(t.createdAt) + " by " +
                Handheld(t.readerId, "") + ", received " + TimeText(t.receivedAt) + " (" + Html(t.kind) + ", " +
                ReportLink(t.reportId) + ")</p>\n";
        html += TrackDrawing(t.track, t.orientation, consist) + "\n";
        html += VehicleTable(consist, TrackColumn::Without) + "</section>\n";
    }
    return PageFrame("Yards and tracks", html);
}

std::string CarSearchPage(ReportStore& store, const std::string& query) {
    std::string html =
        "<form method=\"get\" action=\"/cars\"><label>Car (initial and number) <input name=\"car\" value=\"" +
        Html(query) + "\" autofocus></label> <button type=\"submit\">Search</button></form>\n";
    const std::string key = CarKeyOfQuery(query);
    if (!key.empty()) {
        const std::vector<CarSighting> found = store.SearchCar(key);
        if (found.empty()) {
            html += "<p class=\"none\">No report holds the car " + Html(query) + ".</p>";
        } else {
            html +=
                "<table class=\"sightings\"><tr><th>Written</th><th>Track</th><th>Position</th><th>Car</th>"
                "<th>Handheld</th><th>Channel</th><th>Report</th></tr>";
            for (const CarSighting& s : found) {
                html += "<tr><td>" + TimeText(s.createdAt ? s.createdAt : std::optional<std::int64_t>(s.receivedAt)) +
                        "</td><td>" + Html(s.track) + "</td><td>" + std::to_string(s.position) + "</td><td>" +
                        Html(s.initial + " " + s.number) + "</td><td>" + Handheld(s.readerId, "") + "</td><td>" +
                        Html(s.channel) + "</td><td>" + ReportLink(s.reportId) + " (" + Html(s.kind) + ")</td></tr>";
            }
            html += "</table>";
        }
    }
    return PageFrame("Car search", html);
}

std::string HandheldsPage(ReportStore& store, std::int64_t nowSeconds) {
    const std::int64_t today = nowSeconds - nowSeconds % 86400;
    std::string html =
        "<table class=\"handhelds\"><tr><th>Handheld (reader / serial)</th><th>Arrivals</th>"
        "<th>Repeats</th><th>Last arrival</th><th>Last report</th></tr>";
    for (const HandheldSummary& h : store.Handhelds()) {
        const bool late = h.lastReceivedAt < today;
        html += "<tr" + std::string(late ? " class=\"late\"" : "") + "><td>" + Handheld(h.readerId, h.unitSerial) +
                "</td><td>" + std::to_string(h.receipts) + "</td><td>" + std::to_string(h.repeats) + "</td><td>" +
                TimeText(h.lastReceivedAt) + (late ? " (nothing today)" : "") + "</td><td>" +
                ReportLink(h.lastReportId) + "</td></tr>";
    }
    html += "</table>";
    return PageFrame("Handhelds", html);
}

std::string ReportsPage(ReportStore& store) {
    std::string html =
        "<table class=\"reports\"><tr><th>Report</th><th>Received</th><th>Channel</th><th>Handheld</th>"
        "<th>File</th><th>Kind</th><th>Track</th><th>Cars</th><th>Repeats</th><th>Read</th></tr>";
    for (const StoredReport& r : store.RecentReports(kReportsListed)) {
        html += "<tr" + std::string(r.parseError.empty() ? "" : " class=\"unparsed\"") + "><td>" + ReportLink(r.id) +
                "</td><td>" + TimeText(r.receivedAt) + "</td><td>" + Html(r.channel) + "</td><td>" +
                Handheld(r.readerId, r.unitSerial) + "</td><td>" + Html(r.sourceName) + "</td><td>" + Html(r.kind) +
                "</td><td>" + Html(r.track) + "</td><td>" + std::to_string(r.vehicleCount) + "</td><td>" +
                std::to_string(r.repeats) + "</td><td>" +
                (r.parseError.empty() ? std::string("yes") : "not read: " + Html(r.parseError)) + "</td></tr>";
    }
    html += "</table>";
    return PageFrame("Reports", html);
}

std::optional<std::string> ReportPage(ReportStore& store, std::int64_t id) {
    const std::optional<StoredReport> r = store.Report(id);
    if (!r) return std::nullopt;
    std::string html = "<table class=\"report\">";
    const auto row = [&html](const std::string& name, const std::string& value) {
        html += "<tr><th>" + name + "</th><td>" + value + "</td></tr>";
    };
    row("Kind", Html(r->kind));
    row("Read", r->parseError.empty() ? std::string("yes")
                                      : "<span class=\"unparsed\">not read: " + Html(r->parseError) + "</span>");
    row("Track", Html(r->track));
    row("Location", Html(r->location));
    row("Yard", Html(r->yard));
    row("Orientation", Html(r->orientation));
    row("Written", TimeText(r->createdAt));
    row("Sequence", r->sequence ? std::to_string(*r->sequence) : "-");
    row("Cars", std::to_string(r->vehicleCount));
    row("Size", std::to_string(r->sizeBytes) + " bytes");
    row("Repeats", std::to_string(r->repeats));
    html +=
        "</table>\n<h2>Arrivals</h2><table class=\"receipts\"><tr><th>Received</th><th>Channel</th>"
        "<th>Handheld</th><th>File</th><th></th></tr>";
    for (const ReceiptRow& c : r->receipts) {
        html += "<tr><td>" + TimeText(c.receivedAt) + "</td><td>" + Html(c.channel) + "</td><td>" +
                Handheld(c.readerId, c.unitSerial) + "</td><td>" + Html(c.sourceName) + "</td><td>" +
                (c.repeat ? "repeat" : "first") + "</td></tr>";
    }
    html += "</table>\n";
    if (!r->vehicles.empty()) html += "<h2>Cars</h2>" + VehicleTable(r->vehicles, TrackColumn::With);
    html += "<h2>Original file</h2><p><a href=\"/reports/" + std::to_string(id) +
            "/original\">download the file as received</a></p><pre class=\"original\">" +
            Html(DisplayText(r->original)) + "</pre>\n";
    return PageFrame("Report " + std::to_string(id) + " (" + r->sourceName + ")", html);
}

}  // namespace office
