#include "SoundPicture.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>
#include <stdexcept>

#include <stb_image_write.h>

namespace {

constexpr int Width = 800, WaveHeight = 160, SpecHeight = 256, Window = 1024;

void Fft(std::vector<std::complex<double>>& a) {
    const size_t n = a.size();
    for (size_t i = 1, j = 0; i < n; ++i) {
        size_t bit = n >> 1;
        for (; j & bit; bit >>= 1)
            j ^= bit;
        j ^= bit;
        if (i < j) std::swap(a[i], a[j]);
    }
    for (size_t len = 2; len <= n; len <<= 1) {
        const std::complex<double> w = std::polar(1.0, -2 * std::numbers::pi / static_cast<double>(len));
        for (size_t i = 0; i < n; i += len) {
            std::complex<double> wn = 1;
            for (size_t k = 0; k < len / 2; ++k, wn *= w) {
                const auto u = a[i + k], v = a[i + k + len / 2] * wn;
                a[i + k] = u + v;
                a[i + k + len / 2] = u - v;
            }
        }
    }
}

} // namespace

void SoundPicture::Write(const Buffer& samples, const std::string& pngPath) {
    const int height = WaveHeight + SpecHeight;
    std::vector<unsigned char> px(static_cast<size_t>(Width) * height * 3, 0);
    auto put = [&](int x, int y, unsigned char r, unsigned char g, unsigned char b) {
        unsigned char* p = &px[(static_cast<size_t>(y) * Width + x) * 3];
        p[0] = r;
        p[1] = g;
        p[2] = b;
    };
    const size_t n = samples.size();
    for (int x = 0; x < Width; ++x) {
        const size_t from = n * static_cast<size_t>(x) / Width,
                     to = std::max(from + 1, n * static_cast<size_t>(x + 1) / Width);
        float lo = 0, hi = 0;
        for (size_t i = from; i < std::min(to, n); ++i) {
            lo = std::min(lo, samples[i]);
            hi = std::max(hi, samples[i]);
        }
        const int mid = WaveHeight / 2;
        const int top = mid - static_cast<int>(hi * (mid - 1)), bottom = mid - static_cast<int>(lo * (mid - 1));
        for (int y = std::max(0, top); y <= std::min(WaveHeight - 1, bottom); ++y)
            put(x, y, 120, 220, 140);
        put(x, mid, 60, 60, 60);
        // The spectrum of a window centred on this column.
        std::vector<std::complex<double>> a(Window);
        const double centre = static_cast<double>(n) * (x + 0.5) / Width;
        for (int i = 0; i < Window; ++i) {
            const double at = centre - Window / 2.0 + i;
            const double s = at >= 0 && at < static_cast<double>(n) ? samples[static_cast<size_t>(at)] : 0.0;
            a[static_cast<size_t>(i)] = s * (0.5 - 0.5 * std::cos(2 * std::numbers::pi * i / Window));
        }
        Fft(a);
        for (int y = 0; y < SpecHeight; ++y) {
            const size_t bin = static_cast<size_t>((SpecHeight - 1 - y) * (Window / 2) / 2 / SpecHeight); // 0..12 kHz
            const double db = 20 * std::log10(std::abs(a[bin]) / (Window / 4.0) + 1e-9);
            const double v = std::clamp((db + 90) / 90, 0.0, 1.0);
            put(x, WaveHeight + y, static_cast<unsigned char>(255 * v), static_cast<unsigned char>(255 * v * v),
                static_cast<unsigned char>(255 * (1 - v) * v * 2));
        }
    }
    if (!stbi_write_png(pngPath.c_str(), Width, height, 3, px.data(), Width * 3)) {
        throw std::runtime_error(pngPath + ": cannot write the picture");
    }
}
