/*
 * Decides whether two screen images show the same layout, and says where they differ if not.
 * KindOf sorts each pixel into one of five inks or none, and both passes build on it.
 * CompareScreenLayouts first matches the runs of inked rows from InkRuns, and only when none is
 * left over does CompareInkMasks look at single pixels. CompareWithReference puts a stored PNG on
 * the expected side, or writes that PNG instead when the environment asks for it. An empty string
 * means no difference throughout.
 */
#include "tests/ui/screen_layout_compare.h"

#include <QColor>
#include <QDir>
#include <algorithm>
#include <cstdlib>
#include <map>
#include <optional>
#include <sstream>

namespace uitest {

namespace {

constexpr int kBandSlack = 2;    // rows
constexpr int kExtentSlack = 4;  // columns
// The allowance is the larger of 12 pixels and 15 percent of the bigger run, cut to a whole
// number. Runs of up to 86 pixels therefore get 12, and a run of 410 pixels gets 61.
constexpr double kInkSlack = 0.15;
constexpr int kInkSlackPixels = 12;

// A button's grey counts only inside a fill (five equal pixels in a row), never on a smoothed text edge.
bool InsideFill(const QRgb* row, int x, int width) {
    // Keeps row[x - 2] and row[x + 2] inside the scan line. The two outermost columns on each side
    // therefore cannot count as fill.
    if (x < 2 || x + 2 >= width) return false;
    for (int dx = -2; dx <= 2; ++dx) {
        if (row[x + dx] != row[x]) return false;
    }
    return true;
}

// The order of the tests matters. A pixel of 150,150,150 also meets the black rule, so the greys
// are asked first: inside a fill it is Grey150, on a glyph edge it falls through to Black. A pixel
// of 180,180,180 outside a fill is too light for black and gets no kind.
std::optional<InkKind> KindOf(const QRgb* row, int x, int width) {
    const QRgb pixel = row[x];
    const int r = qRed(pixel);
    const int g = qGreen(pixel);
    const int b = qBlue(pixel);
    const int high = std::max({r, g, b});
    const int low = std::min({r, g, b});
    if (low >= 245) return std::nullopt;  // background
    if (high - low <= 6 && r >= 140 && r <= 160 && InsideFill(row, x, width)) return InkKind::Grey150;
    if (high - low <= 6 && r >= 170 && r <= 190 && InsideFill(row, x, width)) return InkKind::Grey180;
    if (high <= 170 && high - low <= 40) return InkKind::Black;
    // The lead of 60 over the other channels drops pale edge pixels: 190,190,255 leads by 65 and
    // is blue, 200,200,255 leads by 55 and has no kind.
    if (b >= 150 && b - std::max(r, g) >= 60 && std::abs(r - g) <= 30) return InkKind::Blue;
    if (r >= 150 && r - std::max(g, b) >= 60 && std::abs(g - b) <= 30) return InkKind::Red;
    return std::nullopt;  // the smoothed edge between two colours
}

const char* NameOf(InkKind kind) {
    switch (kind) {
        case InkKind::Blue:
            return "blue";
        case InkKind::Black:
            return "black";
        case InkKind::Red:
            return "red";
        case InkKind::Grey150:
            return "grey 150";
        case InkKind::Grey180:
            return "grey 180";
    }
    return "?";
}

std::string Describe(const InkRun& run) {
    std::ostringstream text;
    text << NameOf(run.kind) << " rows " << run.top << "-" << run.bottom << " columns " << run.left << "-" << run.right
         << " (" << run.pixels << " px)";
    return text.str();
}

bool Near(int a, int b, int slack) { return std::abs(a - b) <= slack; }

// Each edge is compared by itself, so a run may shift by up to 2 rows or 4 columns but must keep
// its kind. Taking the larger pixel count makes the result the same whichever run comes first.
bool SameRun(const InkRun& a, const InkRun& b) {
    const int inkSlack = std::max(kInkSlackPixels, static_cast<int>(kInkSlack * std::max(a.pixels, b.pixels)));
    return a.kind == b.kind && Near(a.top, b.top, kBandSlack) && Near(a.bottom, b.bottom, kBandSlack) &&
           Near(a.left, b.left, kExtentSlack) && Near(a.right, b.right, kExtentSlack) &&
           Near(a.pixels, b.pixels, inkSlack);
}

// The ink of each kind, pixel by pixel.
struct InkMask {
    int width = 0;
    int height = 0;
    std::map<InkKind, std::vector<std::uint8_t>> ink;
    // Coordinates outside the image hold no ink, which lets Near probe past the borders. The
    // lookup with at() throws for a kind without an entry, so MaskOf has to fill in all five.
    bool At(InkKind kind, int x, int y) const {
        if (x < 0 || y < 0 || x >= width || y >= height) return false;
        return ink.at(kind)[static_cast<std::size_t>(y * width + x)] != 0;
    }
    bool Near(InkKind kind, int x, int y) const {
        for (int dy = -1; dy <= 1; ++dy) {
            for (int dx = -1; dx <= 1; ++dx) {
                if (At(kind, x + dx, y + dy)) return true;
            }
        }
        return false;
    }
};

// The limit covers the whole image, with missing and added pixels of all kinds summed.
constexpr int kStrayPixelsAllowed = 2;

InkMask MaskOf(const QImage& source) {
    // In this format each pixel is one 32-bit QRgb, which the cast of the scan line below relies
    // on.
    const QImage image = source.convertToFormat(QImage::Format_RGB32);
    InkMask mask;
    mask.width = image.width();
    mask.height = image.height();
    for (const InkKind kind : {InkKind::Blue, InkKind::Black, InkKind::Red, InkKind::Grey150, InkKind::Grey180}) {
        // A kind without ink still gets its plane of zeros. CompareInkMasks loops over the
        // expected image's planes, so ink of a kind that only the actual image holds is found too.
        mask.ink[kind].assign(static_cast<std::size_t>(mask.width * mask.height), 0);
    }
    for (int y = 0; y < image.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if (const auto kind = KindOf(row, x, image.width())) {
                mask.ink[*kind][static_cast<std::size_t>(y * mask.width + x)] = 1;
            }
        }
    }
    return mask;
}

// The text inside the boxes: every inked pixel of one image must have ink of the same kind at most one
// pixel away in the other, so that a glyph rasterised a pixel aside passes and a changed glyph does not.
std::string CompareInkMasks(const QImage& expected, const QImage& actual) {
    const InkMask want = MaskOf(expected);
    const InkMask have = MaskOf(actual);
    std::ostringstream text;
    int stray = 0;
    for (const auto& entry : want.ink) {
        const InkKind kind = entry.first;
        for (int y = 0; y < want.height; ++y) {
            for (int x = 0; x < want.width; ++x) {
                // The two cases exclude each other for one kind, so a pixel counts once per kind.
                // A lone pixel turned from blue to red counts twice: blue missing and red added.
                const bool missing = want.At(kind, x, y) && !have.Near(kind, x, y);
                const bool extra = have.At(kind, x, y) && !want.Near(kind, x, y);
                if (!missing && !extra) continue;
                // Only the first four are described, but counting goes on because the limit and
                // the closing total need the full number.
                if (++stray <= 4) {
                    text << NameOf(kind) << (missing ? " ink missing" : " ink added") << " at " << x << "," << y
                         << "\n";
                }
            }
        }
    }
    if (stray <= kStrayPixelsAllowed) return {};
    text << stray << " pixels differ\n";
    return text.str();
}

std::string ReferencePath(const std::string& name) {
    return std::string(AEI_SOURCE_DIR) + "/tests/ui/reference/" + name + ".png";
}

}  // namespace

// Scans the whole image once per kind. One inked pixel keeps a run open and an empty row ends it,
// so texts side by side in the same ink form a single run whose extent spans both.
std::vector<InkRun> InkRuns(const QImage& source) {
    const QImage image = source.convertToFormat(QImage::Format_RGB32);
    std::vector<InkRun> runs;
    for (const InkKind kind : {InkKind::Blue, InkKind::Black, InkKind::Red, InkKind::Grey150, InkKind::Grey180}) {
        std::optional<InkRun> open;
        for (int y = 0; y < image.height(); ++y) {
            const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
            // Start values that the first inked pixel replaces: any x is below the width and above
            // -1.
            int left = image.width();
            int right = -1;
            int count = 0;
            for (int x = 0; x < image.width(); ++x) {
                if (KindOf(row, x, image.width()) != kind) continue;
                left = std::min(left, x);
                right = std::max(right, x);
                ++count;
            }
            if (count == 0) {
                if (open) runs.push_back(*open);
                open.reset();
                continue;
            }
            // Opened with zero pixels because the row's count is added below, for the first row as
            // for later ones.
            if (!open) open = InkRun{kind, y, y, left, right, 0};
            open->bottom = y;
            open->left = std::min(open->left, left);
            open->right = std::max(open->right, right);
            open->pixels += count;
        }
        // A run that reaches the last row has no empty row after it to end it.
        if (open) runs.push_back(*open);
    }
    return runs;
}

std::string CompareScreenLayouts(const QImage& expected, const QImage& actual) {
    if (expected.size() != actual.size()) {
        std::ostringstream text;
        text << "size " << actual.width() << "x" << actual.height() << ", expected " << expected.width() << "x"
             << expected.height();
        return text.str();
    }
    std::vector<InkRun> want = InkRuns(expected);
    std::vector<InkRun> have = InkRuns(actual);
    std::ostringstream text;
    int differences = 0;
    // Every run is matched with one run of the other image; whatever is left over differs.
    for (auto it = want.begin(); it != want.end();) {
        const auto match = std::find_if(have.begin(), have.end(), [&](const InkRun& run) { return SameRun(*it, run); });
        if (match == have.end()) {
            ++it;
            continue;
        }
        // A matched run is used up, so two equal lines expected need two in the actual image.
        have.erase(match);
        it = want.erase(it);
    }
    for (const InkRun& run : want) {
        // The limit of six is shared with the unexpected runs below, while the counter keeps
        // rising past it.
        if (differences++ < 6) text << "missing: " << Describe(run) << "\n";
    }
    for (const InkRun& run : have) {
        if (differences++ < 6) text << "unexpected: " << Describe(run) << "\n";
    }
    if (differences > 0) return text.str();
    // Equal runs can still hide a changed glyph with about the same extent and amount of ink,
    // which the masks show.
    return CompareInkMasks(expected, actual);
}

std::string CompareWithReference(const QImage& image, const std::string& name) {
    const std::string path = ReferencePath(name);
    const char* update = std::getenv("AEI_UPDATE_SCREEN_REFERENCES");
    // Only the exact value 1 switches to writing, and then nothing is compared.
    if (update != nullptr && std::string(update) == "1") {
        QDir().mkpath(QString::fromStdString(std::string(AEI_SOURCE_DIR) + "/tests/ui/reference"));
        if (!image.save(QString::fromStdString(path), "PNG")) return "cannot write " + path;
        return {};
    }
    QImage reference;
    if (!reference.load(QString::fromStdString(path), "PNG")) {
        return "no reference image " + path + " (AEI_UPDATE_SCREEN_REFERENCES=1 writes it)";
    }
    const std::string differences = CompareScreenLayouts(reference, image);
    return differences.empty() ? std::string() : name + " differs from its reference:\n" + differences;
}

}  // namespace uitest
