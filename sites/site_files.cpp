#include "sites/site_files.h"

#include <cstdlib>

#include "core/tables/rail_vehicles.h"
#include "reports/report_text.h"
#include "tags/vehicle_record_identity.h"

namespace sites {

namespace {

using reports::Printf;

// The vehicle's number as the six digits of the site files (a number that is not all digits counts as 0, one
// longer than six digits keeps its last six).
int SixDigitNumber(std::string_view number) {
    long value = 0;
    for (const char c : number) {
        if (c < '0' || c > '9') return 0;
        value = (value * 10 + (c - '0')) % 1000000;
    }
    return static_cast<int>(value);
}

}  // namespace

std::string StationFileName(std::string_view readerIdentifier, int sequence, const platform::LocalTime& now) {
    return Printf("AEI %.*s %04d %02d%02d%02d %02d%02d.txt", static_cast<int>(readerIdentifier.size()),
                  readerIdentifier.data(), sequence, now.day, now.month, now.year % 100, now.hour, now.minute);
}

std::string BayFileName(int sequence, const platform::LocalTime& now) {
    return Printf("AEI TEXT %04d %02d%02d%02d %02d%02d.txt", sequence, now.day, now.month, now.year % 100, now.hour,
                  now.minute);
}

std::string ValveFileName(std::string_view readerIdentifier, int sequence) {
    return Printf("KVT TEXT EDI %.*s %04d.txt", static_cast<int>(readerIdentifier.size()), readerIdentifier.data(),
                  sequence);
}

std::string BuildStationImage(const reports::ReportSources& sources, int track, std::string_view stationName) {
    std::string image;
    for (const int index :
         reports::TrackVehicles(sources.tracks, sources.vehicles, sources.diagnostics, track, "WriteStationFile")) {
        const core::RailVehicleRecord vehicle = sources.vehicles.GetRailCarData(index);
        const tags::CarInitialAndNumber id =
            tags::GetCarInitialandNumber(sources.formats, sources.diagnostics, vehicle);
        const platform::LocalTime t = platform::LocalTimeFromSeconds(vehicle.recordTime);
        image += Printf("\"%02d/%02d/%02d %02d:%02d\",\"%s%06d\",\"%.*s\"\r\n", t.month, t.day, t.year % 100, t.hour,
                        t.minute, id.initial.c_str(), SixDigitNumber(id.number), static_cast<int>(stationName.size()),
                        stationName.data());
    }
    return image;
}

std::string BuildBayImage(const reports::ReportSources& sources, int track, int bayNumber, int gallons) {
    std::string image;
    for (const int index :
         reports::TrackVehicles(sources.tracks, sources.vehicles, sources.diagnostics, track, "WriteBayFile")) {
        const core::RailVehicleRecord vehicle = sources.vehicles.GetRailCarData(index);
        const tags::CarInitialAndNumber id =
            tags::GetCarInitialandNumber(sources.formats, sources.diagnostics, vehicle);
        image += Printf("\"%02d\",\"%s %06d\",\"%06d\"\r\n", bayNumber, id.initial.c_str(), SixDigitNumber(id.number),
                        gallons);
    }
    return image;
}

platform::Status WriteSiteFile(const reports::ReportSources& sources, std::string_view fileName,
                               std::string_view siteName, std::string_view image) {
    platform::Status written = reports::IsPlainReportName(fileName)
                                   ? reports::ReplaceReportFile(sources.folder.PathOf(fileName), image)
                                   : platform::Status::InvalidArgument("not a name in the data folder");
    if (written.ok()) return written;
    const std::string line =
        Printf("Could not open text file \"%.*s\" for bay \"%.*s\"", static_cast<int>(fileName.size()), fileName.data(),
               static_cast<int>(siteName.size()), siteName.data());
    sources.diagnostics.WriteMaintLog(line);
    return platform::Status::IoError(line);
}

}  // namespace sites
