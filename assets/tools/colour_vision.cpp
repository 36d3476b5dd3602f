// How two colours of a screenshot look to a player with deuteranopia (no green-sensitive cones).
// Each colour is the mean of a small square of pixels around a point; the simulation is the
// severity-1.0 deuteranopia matrix of Machado, Oliveira and Fernandes (2009) applied to linear RGB.
// Prints, for normal vision and for the simulation, the colours, their CIEDE2000 and CIE76
// distances in CIELAB (D65) and their WCAG contrast ratio; optionally writes the simulated image.
//   g++ -std=c++20 -O2 assets/tools/colour_vision.cpp $(pkg-config --cflags --libs sdl2 SDL2_image) -o /tmp/colour_vision
//   /tmp/colour_vision shot.png [--out simulated.png] [--radius PIXELS] NAME X Y NAME X Y ...
// Every point after the first is compared with the first one of its pair: points come in pairs.
#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using Rgb = std::array<double, 3>;  // 0..1

// Undoes the sRGB transfer curve for one channel in 0..1, so 0.5 becomes about 0.214. The matrix,
// the luminance and the XYZ conversion all need these light-proportional values.
double ToLinear(double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); }
// The clamp comes first because the simulation matrix can leave 0..1: linear yellow (1, 1, 0)
// gives a red of 0.367 + 0.861 = 1.228, and pure blue a red of -0.228, which pow could not take.
double ToGamma(double c) {
    c = std::clamp(c, 0.0, 1.0);
    return c <= 0.0031308 ? 12.92 * c : 1.055 * std::pow(c, 1 / 2.4) - 0.055;
}

// Machado et al. 2009, deuteranomaly at severity 1.0, on linear RGB.
constexpr double kDeuteranopia[3][3] = {{0.367322, 0.860646, -0.227968},
                                        {0.280085, 0.672501, 0.047413},
                                        {-0.011820, 0.042940, 0.968881}};

// Takes and returns gamma-encoded sRGB, working in linear light between. Each matrix row sums to 1
// within rounding, so greys come out unchanged.
Rgb Simulate(const Rgb& srgb) {
    Rgb lin{ToLinear(srgb[0]), ToLinear(srgb[1]), ToLinear(srgb[2])};
    Rgb out{};
    for (int i = 0; i < 3; ++i) {
        double v = 0;
        for (int j = 0; j < 3; ++j) v += kDeuteranopia[i][j] * lin[j];
        out[i] = ToGamma(v);
    }
    return out;
}

double Luminance(const Rgb& srgb) {
    return 0.2126 * ToLinear(srgb[0]) + 0.7152 * ToLinear(srgb[1]) + 0.0722 * ToLinear(srgb[2]);
}

double Contrast(const Rgb& a, const Rgb& b) {
    double la = Luminance(a) + 0.05, lb = Luminance(b) + 0.05;
    return la > lb ? la / lb : lb / la;
}

struct Lab {
    double L, a, b;
};

// Each matrix row sums to the white divisor beside it, so white gives x = y = z = 1, hence L = 100
// and a = b = 0.
Lab ToLab(const Rgb& srgb) {
    const double r = ToLinear(srgb[0]), g = ToLinear(srgb[1]), b = ToLinear(srgb[2]);
    // sRGB to XYZ (D65), then to CIELAB against the D65 white.
    const double x = (0.4124564 * r + 0.3575761 * g + 0.1804375 * b) / 0.95047;
    const double y = (0.2126729 * r + 0.7151522 * g + 0.0721750 * b) / 1.00000;
    const double z = (0.0193339 * r + 0.1191920 * g + 0.9503041 * b) / 1.08883;
    // The straight part replaces the cube root near zero, where its slope would grow without
    // limit; both give 6/29 at the joint. For black f is 16/116, which makes L exactly 0.
    auto f = [](double t) { return t > 216.0 / 24389 ? std::cbrt(t) : (24389.0 / 27 * t + 16) / 116; };
    return {116 * f(y) - 16, 500 * (f(x) - f(y)), 200 * (f(y) - f(z))};
}

double DeltaE76(const Lab& p, const Lab& q) { return std::hypot(p.L - q.L, p.a - q.a, p.b - q.b); }

// CIEDE2000 (Sharma, Wu and Dalal 2005), with kL = kC = kH = 1.
double DeltaE2000(const Lab& p, const Lab& q) {
    constexpr double kPi = 3.14159265358979323846;
    auto deg = [&](double r) { return r * 180 / kPi; };
    auto rad = [&](double d) { return d * kPi / 180; };
    const double c1 = std::hypot(p.a, p.b), c2 = std::hypot(q.a, q.b);
    const double cMean = (c1 + c2) / 2;
    // Stretches the a axis for dull colours: g is 0.5 when both chromas are zero and falls towards
    // 0 well above 25.
    const double g = 0.5 * (1 - std::sqrt(std::pow(cMean, 7) / (std::pow(cMean, 7) + std::pow(25.0, 7))));
    const double a1 = (1 + g) * p.a, a2 = (1 + g) * q.a;
    const double c1p = std::hypot(a1, p.b), c2p = std::hypot(a2, q.b);
    // Hue angle in degrees, from 0 up to 360; a colour without chroma has no hue and gets 0, which
    // hMean below relies on.
    auto hue = [&](double b, double a) {
        if (a == 0 && b == 0) return 0.0;
        double h = deg(std::atan2(b, a));
        return h < 0 ? h + 360 : h;
    };
    const double h1 = hue(p.b, a1), h2 = hue(q.b, a2);
    const double dL = q.L - p.L, dC = c2p - c1p;
    double dh = 0;
    // Takes the short way round the circle: from 350 to 10 degrees the raw -340 becomes 20. If
    // either colour is grey, dh stays 0.
    if (c1p * c2p != 0) {
        dh = h2 - h1;
        if (dh > 180) dh -= 360;
        if (dh < -180) dh += 360;
    }
    const double dH = 2 * std::sqrt(c1p * c2p) * std::sin(rad(dh / 2));
    const double lMean = (p.L + q.L) / 2, cpMean = (c1p + c2p) / 2;
    // With a grey in the pair the sum is already the other colour's hue, since the grey
    // contributes 0.
    double hMean = h1 + h2;
    if (c1p * c2p != 0) {
        // Hues more than 180 apart are averaged across the 0/360 seam: 350 and 10 give (360 - 360)
        // / 2 = 0, not 180.
        if (std::fabs(h1 - h2) <= 180) hMean = (h1 + h2) / 2;
        else hMean = h1 + h2 < 360 ? (h1 + h2 + 360) / 2 : (h1 + h2 - 360) / 2;
    }
    const double t = 1 - 0.17 * std::cos(rad(hMean - 30)) + 0.24 * std::cos(rad(2 * hMean)) +
                     0.32 * std::cos(rad(3 * hMean + 6)) - 0.20 * std::cos(rad(4 * hMean - 63));
    const double dTheta = 30 * std::exp(-std::pow((hMean - 275) / 25, 2));
    const double rc = 2 * std::sqrt(std::pow(cpMean, 7) / (std::pow(cpMean, 7) + std::pow(25.0, 7)));
    const double sl = 1 + 0.015 * std::pow(lMean - 50, 2) / std::sqrt(20 + std::pow(lMean - 50, 2));
    const double sc = 1 + 0.045 * cpMean, sh = 1 + 0.015 * cpMean * t;
    // Couples the chroma and hue differences, mainly for saturated blues: dTheta peaks at a mean
    // hue of 275 and rc vanishes at low chroma.
    const double rt = -std::sin(rad(2 * dTheta)) * rc;
    return std::sqrt(std::pow(dL / sl, 2) + std::pow(dC / sc, 2) + std::pow(dH / sh, 2) + rt * (dC / sc) * (dH / sh));
}

// Needs four bytes per pixel and a point inside the surface; Mean clips its square before calling.
// Rows are found by pitch, which counts bytes and may include padding.
Rgb Pixel(SDL_Surface* s, int x, int y) {
    Uint8 r, g, b;
    const Uint32 v = *reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + y * s->pitch + x * 4);
    SDL_GetRGB(v, s->format, &r, &g, &b);
    return {r / 255.0, g / 255.0, b / 255.0};
}

// Averages the gamma-encoded values over a square of side 2 * radius + 1, 49 pixels for radius 3,
// cut off at the image's edges. If no pixel is left, the max avoids 0 / 0 and the result is black.
Rgb Mean(SDL_Surface* s, int cx, int cy, int radius) {
    Rgb sum{};
    int n = 0;
    for (int y = std::max(0, cy - radius); y <= std::min(s->h - 1, cy + radius); ++y)
        for (int x = std::max(0, cx - radius); x <= std::min(s->w - 1, cx + radius); ++x) {
            const Rgb p = Pixel(s, x, y);
            for (int i = 0; i < 3; ++i) sum[i] += p[i];
            ++n;
        }
    for (double& v : sum) v /= std::max(n, 1);
    return sum;
}

// Channels must lie in 0..1, so that each prints as two digits and the text fills the buffer
// exactly: seven characters and the terminator.
std::string Hex(const Rgb& c) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "#%02X%02X%02X", static_cast<int>(std::lround(c[0] * 255)),
                  static_cast<int>(std::lround(c[1] * 255)), static_cast<int>(std::lround(c[2] * 255)));
    return buf;
}

struct Point {
    std::string name;
    int x, y;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s shot.png [--out simulated.png] [--radius PIXELS] NAME X Y NAME X Y ...\n", argv[0]);
        return 2;
    }
    const char* in = argv[1];
    const char* out = nullptr;
    int radius = 3;
    std::vector<Point> points;
    for (int i = 2; i < argc; ++i) {
        // Options may stand anywhere among the points. One given last, without its value, falls
        // through to the error for an incomplete point.
        if (!std::strcmp(argv[i], "--out") && i + 1 < argc) {
            out = argv[++i];
        } else if (!std::strcmp(argv[i], "--radius") && i + 1 < argc) {
            radius = std::atoi(argv[++i]);
        } else if (i + 2 < argc) {
            points.push_back({argv[i], std::atoi(argv[i + 1]), std::atoi(argv[i + 2])});
            // The loop's own increment takes the third argument of the point.
            i += 2;
        } else {
            std::fprintf(stderr, "a point needs NAME X Y\n");
            return 2;
        }
    }
    if (points.size() % 2 != 0) {
        std::fprintf(stderr, "points come in pairs\n");
        return 2;
    }
    SDL_Surface* loaded = IMG_Load(in);
    if (!loaded) {
        std::fprintf(stderr, "cannot read %s: %s\n", in, IMG_GetError());
        return 1;
    }
    // RGBA32 means the bytes R, G, B, A in that order on any machine, which the writing loop below
    // indexes directly. The converted surface is a separate one, so the loaded one can go.
    SDL_Surface* s = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);

    std::printf("%-24s %-9s %-9s | %9s %9s %9s | simulated: %-9s %-9s | %9s %9s %9s\n", "pair", "colour", "colour",
                "dE2000", "dE76", "contrast", "colour", "colour", "dE2000", "dE76", "contrast");
    for (size_t k = 0; k + 1 < points.size(); k += 2) {
        const Point& p = points[k];
        const Point& q = points[k + 1];
        const Rgb a = Mean(s, p.x, p.y, radius), b = Mean(s, q.x, q.y, radius);
        // The mean colour is simulated, rather than each pixel before averaging.
        const Rgb sa = Simulate(a), sb = Simulate(b);
        const std::string pair = p.name + "/" + q.name;
        std::printf("%-24s %-9s %-9s | %9.1f %9.1f %8.2f:1 | simulated: %-9s %-9s | %9.1f %9.1f %8.2f:1\n", pair.c_str(),
                    Hex(a).c_str(), Hex(b).c_str(), DeltaE2000(ToLab(a), ToLab(b)), DeltaE76(ToLab(a), ToLab(b)),
                    Contrast(a, b), Hex(sa).c_str(), Hex(sb).c_str(), DeltaE2000(ToLab(sa), ToLab(sb)),
                    DeltaE76(ToLab(sa), ToLab(sb)), Contrast(sa, sb));
    }
    // Must follow the table, because it overwrites the pixels that Mean reads. Alpha, px[3], is
    // left as it was.
    if (out) {
        for (int y = 0; y < s->h; ++y)
            for (int x = 0; x < s->w; ++x) {
                Uint8* px = static_cast<Uint8*>(s->pixels) + y * s->pitch + x * 4;
                const Rgb c = Simulate({px[0] / 255.0, px[1] / 255.0, px[2] / 255.0});
                for (int i = 0; i < 3; ++i) px[i] = static_cast<Uint8>(std::lround(c[i] * 255));
            }
        if (IMG_SavePNG(s, out) != 0) {
            std::fprintf(stderr, "cannot write %s: %s\n", out, IMG_GetError());
            return 1;
        }
    }
    SDL_FreeSurface(s);
    return 0;
}
