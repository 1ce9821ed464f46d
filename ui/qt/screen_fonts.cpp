/*
 * Registers the screen font files once, measures how line height relates to pixel size, and hands
 * out cached fonts by line height, style and scale.
 */
#include "ui/qt/screen_fonts.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <cmath>
#include <cstdio>

namespace ui {

namespace {

constexpr const char* kFontFiles[] = {"DejaVuSansCondensed.ttf", "DejaVuSansCondensed-Bold.ttf",
                                      "DejaVuSansCondensed-Oblique.ttf", "DejaVuSansCondensed-BoldOblique.ttf"};
constexpr const char* kFamily = "DejaVu Sans Condensed";

}  // namespace

ScreenFonts::ScreenFonts() {
    loaded_ = true;
    for (const char* file : kFontFiles) {
        const QString path = QStringLiteral(AEI_FONT_DIR "/") + QString::fromLatin1(file);
        if (QFontDatabase::addApplicationFont(path) < 0) {
            std::fprintf(stderr, "aei-reader: the screen font \"%s\" could not be loaded\n", path.toLocal8Bit().data());
            // One missing file is enough to give up the whole family, so styles are not mixed from
            // two fonts.
            loaded_ = false;
        }
    }
    family_ = loaded_ ? QString::fromLatin1(kFamily) : QFont().family();
    QFont probe(family_);
    probe.setPixelSize(100);
    const QFontMetricsF metrics(probe);
    if (metrics.height() > 0) lineToPixelSize_ = 100.0 / metrics.height();
}

const QFont& ScreenFonts::Font(int linePixels, bool bold, bool italic, int scale) {
    const auto key = std::make_tuple(linePixels, bold, italic, scale);
    const auto found = cache_.find(key);
    if (found != cache_.end()) return found->second;
    QFont font(family_);
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(linePixels * scale * lineToPixelSize_))));
    font.setBold(bold);
    font.setItalic(italic);
    // Hinting and sub-pixel smoothing differ between machines; plain grey smoothing keeps the screens alike.
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setStyleStrategy(QFont::NoSubpixelAntialias);
    // References into a std::map survive later insertions, so callers may hold the result while
    // asking for other fonts.
    return cache_.emplace(key, font).first->second;
}

}  // namespace ui
