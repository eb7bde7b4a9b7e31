// Draws Fernlark's icon (a red scalloped seal with a white check mark on a
// salmon square).
//
//   make_icons <output.cpp>   the raw RGBA pixels at 16, 22, 32, 48 and 64 px
//                             as a C++ source file, so the program carries
//                             them without image files
//   make_icons --theme <dir>  the hicolor theme for installing:
//                             <dir>/hicolor/<N>x<N>/apps/<id>.png for every
//                             installed size, and scalable/apps/<id>.svg
//
// Coordinates are those of the 64 x 64 picture, y downwards; other sizes are
// the same drawing scaled. Each pixel averages several samples (8 x 8 at the
// small sizes), which blends the colours along every edge. The SVG traces the
// same seal edge and check stroke as vector paths.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include <stb_image_write.h>  // the implementation is in libstb

namespace {

struct Rgb {
    double r, g, b;
};

constexpr Rgb kSalmon{0xFF, 0x89, 0x6B};
constexpr Rgb kRed{0xE8, 0x22, 0x04};
constexpr Rgb kWhite{0xFF, 0xFF, 0xFF};

constexpr double kPi = 3.14159265358979323846;
constexpr double kCentre = 32.0;
constexpr double kNotchRadius = 19.5;
constexpr double kPointRadius = 23.0;
constexpr int kPoints = 14;
constexpr double kStrokeHalfWidth = 1.5;
constexpr std::array<std::array<double, 2>, 3> kCheck{{{21.0, 33.0}, {27.0, 40.0}, {42.0, 23.0}}};
constexpr const char* kApplicationId = "org.fernlark.Fernlark";
constexpr int kEmbeddedSizes[] = {16, 22, 32, 48, 64};
constexpr int kThemeSizes[] = {16, 22, 24, 32, 48, 64, 128, 256, 512};

// Samples per pixel along each axis: 8 up to 64 px, fewer above, where a
// pixel is smaller than the blend the edges need.
int samples_for(int size) { return size <= 64 ? 8 : std::max(2, 8 * 64 / size); }

// The seal's radius towards `angle` (radians from straight up, clockwise on screen).
double seal_radius(double angle) {
    const double mid = (kNotchRadius + kPointRadius) / 2.0;
    const double swing = (kPointRadius - kNotchRadius) / 2.0;
    return mid + swing * std::cos(kPoints * angle);
}

// The seal's edge swings smoothly between the notches and the points, which
// rounds both; one point faces straight up.
bool inside_seal(double x, double y) {
    const double dx = x - kCentre;
    const double dy = y - kCentre;
    return std::hypot(dx, dy) < seal_radius(std::atan2(dy, dx) + kPi / 2.0);
}

double distance_to_segment(double x, double y, const std::array<double, 2>& a, const std::array<double, 2>& b) {
    const double vx = b[0] - a[0];
    const double vy = b[1] - a[1];
    double t = ((x - a[0]) * vx + (y - a[1]) * vy) / (vx * vx + vy * vy);
    t = std::fmax(0.0, std::fmin(1.0, t));
    return std::hypot(x - (a[0] + t * vx), y - (a[1] + t * vy));
}

// A stroke with round ends and a round bend.
bool on_check(double x, double y) {
    return distance_to_segment(x, y, kCheck[0], kCheck[1]) <= kStrokeHalfWidth ||
           distance_to_segment(x, y, kCheck[1], kCheck[2]) <= kStrokeHalfWidth;
}

Rgb colour_at(double x, double y) {
    if (on_check(x, y)) return kWhite;
    if (inside_seal(x, y)) return kRed;
    return kSalmon;
}

std::vector<std::uint8_t> draw(int size) {
    const double scale = 64.0 / size;
    const int samples = samples_for(size);
    std::vector<std::uint8_t> pixels;
    pixels.reserve(static_cast<size_t>(size) * size * 4);
    for (int py = 0; py < size; ++py) {
        for (int px = 0; px < size; ++px) {
            Rgb sum{0, 0, 0};
            for (int sy = 0; sy < samples; ++sy) {
                for (int sx = 0; sx < samples; ++sx) {
                    const double x = (px + (sx + 0.5) / samples) * scale;
                    const double y = (py + (sy + 0.5) / samples) * scale;
                    const Rgb c = colour_at(x, y);
                    sum.r += c.r;
                    sum.g += c.g;
                    sum.b += c.b;
                }
            }
            const double n = samples * samples;
            pixels.push_back(static_cast<std::uint8_t>(std::lround(sum.r / n)));
            pixels.push_back(static_cast<std::uint8_t>(std::lround(sum.g / n)));
            pixels.push_back(static_cast<std::uint8_t>(std::lround(sum.b / n)));
            pixels.push_back(255);
        }
    }
    return pixels;
}

void write_array(std::ostream& out, const char* name, const std::vector<std::uint8_t>& pixels) {
    out << "extern const unsigned char " << name << "[" << pixels.size() << "];\n";
    out << "const unsigned char " << name << "[" << pixels.size() << "] = {";
    for (size_t i = 0; i < pixels.size(); ++i) {
        out << (i % 16 == 0 ? "\n    " : " ") << static_cast<int>(pixels[i]) << ",";
    }
    out << "\n};\n\n";
}

// The drawing as SVG in the 64 x 64 coordinates: the seal's edge as a closed
// polygon fine enough to be smooth at any size, the check as a round stroke.
std::string svg() {
    auto hex = [](const Rgb& c) {
        char text[8];
        std::snprintf(text, sizeof text, "#%02X%02X%02X", static_cast<int>(c.r), static_cast<int>(c.g), static_cast<int>(c.b));
        return std::string(text);
    };
    std::ostringstream out;
    out.precision(4);
    out << std::fixed;
    out << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"64\" height=\"64\" viewBox=\"0 0 64 64\">\n";
    out << "  <rect width=\"64\" height=\"64\" fill=\"" << hex(kSalmon) << "\"/>\n";
    out << "  <path fill=\"" << hex(kRed) << "\" d=\"";
    constexpr int steps = kPoints * 32;
    for (int i = 0; i < steps; ++i) {
        const double angle = 2.0 * kPi * i / steps;  // from straight up, clockwise
        const double r = seal_radius(angle);
        out << (i == 0 ? "M" : " L") << kCentre + r * std::sin(angle) << "," << kCentre - r * std::cos(angle);
    }
    out << " Z\"/>\n";
    out << "  <polyline fill=\"none\" stroke=\"" << hex(kWhite) << "\" stroke-width=\"" << 2 * kStrokeHalfWidth
        << "\" stroke-linecap=\"round\" stroke-linejoin=\"round\" points=\"";
    for (size_t i = 0; i < kCheck.size(); ++i) out << (i ? " " : "") << kCheck[i][0] << "," << kCheck[i][1];
    out << "\"/>\n</svg>\n";
    return out.str();
}

int write_theme(const std::filesystem::path& dir) {
    std::error_code ec;
    for (int size : kThemeSizes) {
        const std::string name = std::to_string(size) + "x" + std::to_string(size);
        const std::filesystem::path apps = dir / "hicolor" / name / "apps";
        std::filesystem::create_directories(apps, ec);
        const std::string path = (apps / (std::string(kApplicationId) + ".png")).string();
        const std::vector<std::uint8_t> pixels = draw(size);
        if (stbi_write_png(path.c_str(), size, size, 4, pixels.data(), size * 4) == 0) {
            std::cerr << "make_icons: could not write " << path << "\n";
            return 1;
        }
    }
    const std::filesystem::path apps = dir / "hicolor" / "scalable" / "apps";
    std::filesystem::create_directories(apps, ec);
    const std::filesystem::path path = apps / (std::string(kApplicationId) + ".svg");
    std::ofstream out(path, std::ios::trunc);
    out << svg();
    if (!out.flush()) {
        std::cerr << "make_icons: could not write " << path << "\n";
        return 1;
    }
    return 0;
}

int write_pixels(const std::string& path) {
    const std::string temp = path + ".tmp";
    {
        std::ofstream out(temp, std::ios::trunc);
        out << "// Generated by tools/make_icons.cpp at build time. Do not edit.\n";
        out << "namespace fernlark::icon_pixels {\n\n";
        for (int size : kEmbeddedSizes) write_array(out, ("kIcon" + std::to_string(size)).c_str(), draw(size));
        out << "}  // namespace fernlark::icon_pixels\n";
        if (!out.flush()) {
            std::cerr << "make_icons: could not write " << temp << "\n";
            return 1;
        }
    }
    if (std::rename(temp.c_str(), path.c_str()) != 0) {
        std::cerr << "make_icons: could not rename " << temp << "\n";
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::string(argv[1]) == "--theme") return write_theme(argv[2]);
    if (argc == 2 && argv[1][0] != '-') return write_pixels(argv[1]);
    std::cerr << "usage: make_icons <output.cpp> | make_icons --theme <dir>\n";
    return 2;
}
