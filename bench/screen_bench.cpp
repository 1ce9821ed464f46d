// The status screens' paint: laying a screen out from the store and drawing it with QPainter at scale 1,
// as the window does on every repaint (the target: under 5 ms for any screen).

#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <memory>

#include "bench/bench_fixture.h"
#include "tags/tag_format.h"
#include "ui/qt/screen_painter.h"
#include "ui/screens/status_screens.h"
#include "ui/window/device_screen_sources.h"

namespace {

// Creates the one QGuiApplication on the first call and returns the same object on later calls, so
// each benchmark can ask for it. The platform plugin is chosen when the application is
// constructed, so the variable has to be set first; a value already given by the caller is kept.
QGuiApplication& Application() {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // QGuiApplication keeps references to argc and argv, which must stay valid as long as it
    // lives, hence the statics.
    static int argc = 1;
    static char name[] = "aei-bench";
    static char* argv[] = {name, nullptr};
    static auto* application = new QGuiApplication(argc, argv);
    return *application;
}

// A yard with two tracks running and a vehicle on each, the last one displayed.
struct ScreenYard {
    ScreenYard() {
        // Must run before the yard is built; a yard held by value would be constructed ahead of
        // this body, so it sits behind a pointer.
        Application();
        yard = std::make_unique<bench::Yard>();
        yard->StartTrack("EAST1");
        yard->StartTrack("WEST2");
        yard->Read(bench::RailcarTag(yard->Formats(), "UPTX", 1));
        yard->Read(bench::RailcarTag(yard->Formats(), "UPTX", 2));
    }
    std::unique_ptr<bench::Yard> yard;
};

// Builds the yard, painter and image once, outside the timing; each timed pass gathers the
// sources, composes the picture and paints it over the previous one.
void PaintScreen(benchmark::State& state, int screen) {
    ScreenYard setup;
    ui::ScreenPainter painter;
    QImage image(ui::kClientWidth, ui::kClientHeight, QImage::Format_RGB32);
    program::Device& device = setup.yard->Device();
    // ComposeStatusScreen is handed only the sources, so the screen is selected on the device
    // before they are gathered.
    device.Shell().SetCurrentScreen(screen);
    for (auto _ : state) {
        ui::ScreenSources sources = ui::DeviceScreenSources(device);
        // The sources are gathered anew in each pass, so this value has to be set again each time.
        if (screen == ui::kGpsScreen) sources.gps.receiving = 0;
        const ui::ScreenPicture picture = ui::ComposeStatusScreen(sources);
        QPainter target(&image);
        painter.Paint(target, picture, 1);
        // Ends painting before the pixels are read below.
        target.end();
        benchmark::DoNotOptimize(image.constBits());
    }
}

// BENCHMARK registers functions that take only the state, so a wrapper per screen supplies the
// number and gives the result its own name.
void BM_PaintAbout(benchmark::State& state) { PaintScreen(state, ui::kAboutScreen); }
void BM_PaintVehicle(benchmark::State& state) { PaintScreen(state, ui::kTagScreen); }
void BM_PaintTagFields(benchmark::State& state) { PaintScreen(state, ui::kTagFieldsScreen); }
void BM_PaintSerialNumbers(benchmark::State& state) { PaintScreen(state, ui::kSerialScreen); }
void BM_PaintActiveTracks(benchmark::State& state) { PaintScreen(state, ui::kActiveTracksScreen); }
void BM_PaintSpot(benchmark::State& state) { PaintScreen(state, ui::kSpotScreen); }
void BM_PaintBarcode(benchmark::State& state) { PaintScreen(state, ui::kBarcodeScreen); }
void BM_PaintGps(benchmark::State& state) { PaintScreen(state, ui::kGpsScreen); }
void BM_PaintLocoDynamic(benchmark::State& state) { PaintScreen(state, ui::kLocoDynamicScreen); }

BENCHMARK(BM_PaintAbout)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PaintVehicle)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PaintTagFields)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PaintSerialNumbers)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PaintActiveTracks)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PaintSpot)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PaintBarcode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PaintGps)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PaintLocoDynamic)->Unit(benchmark::kMillisecond);

}  // namespace
