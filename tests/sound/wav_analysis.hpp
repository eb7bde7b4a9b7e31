#pragma once
// Small signal helpers for the sound tests: little-endian reads, the strength
// of one frequency in a stretch of samples, peaks.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <numbers>
#include <span>
#include <vector>

namespace fltest {

inline std::uint32_t le32(std::span<const std::uint8_t> bytes, std::size_t at) {
    return bytes[at] | (bytes[at + 1] << 8) | (bytes[at + 2] << 16) | (static_cast<std::uint32_t>(bytes[at + 3]) << 24);
}
inline std::uint16_t le16(std::span<const std::uint8_t> bytes, std::size_t at) {
    return static_cast<std::uint16_t>(bytes[at] | (bytes[at + 1] << 8));
}

// Amplitude of `frequency` in samples [first, first + count), Hann-windowed so
// neighbouring notes leak little into it. A pure tone of amplitude A reads ~A.
inline double tone_strength(std::span<const std::int16_t> samples, std::size_t first, std::size_t count, double frequency,
                            double rate = 44100.0) {
    double re = 0.0, im = 0.0, weight = 0.0;
    for (std::size_t i = 0; i < count && first + i < samples.size(); ++i) {
        const double w = 0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * static_cast<double>(i) / static_cast<double>(count));
        const double phase = 2.0 * std::numbers::pi * frequency * static_cast<double>(i) / rate;
        re += w * samples[first + i] * std::cos(phase);
        im += w * samples[first + i] * std::sin(phase);
        weight += w;
    }
    return weight > 0.0 ? 2.0 * std::hypot(re, im) / weight : 0.0;
}

inline int peak(std::span<const std::int16_t> samples) {
    int loudest = 0;
    for (std::int16_t s : samples) loudest = std::max(loudest, std::abs(static_cast<int>(s)));
    return loudest;
}

}  // namespace fltest
