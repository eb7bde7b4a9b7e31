// Writes the six chime sounds as WAV files into the directory given as the
// only argument: start.wav, pause.wav, focus_done.wav, break_done.wav,
// control.wav and cycle_done.wav (in the order of ChimeKind).
//
// Every sound is made of bell-like notes: a fundamental with a partial one
// octave up at a quarter of its amplitude, starting at full strength on its
// first sample and decaying exponentially. Later notes sound over the decay of
// the earlier ones. The mix is normalised to a peak of 80 % of full scale.
//
// Layout of each file: RIFF/WAVE, a 16-byte "fmt " chunk (PCM, mono,
// 44100 Hz, 16 bit), a "JUNK" filler chunk that places the samples at byte
// 4096, then the "data" chunk.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <numbers>
#include <string>
#include <vector>

namespace {

constexpr int kSampleRate = 44100;
constexpr double kPeak = 26213.0;         // 80 % of 32767
constexpr double kOctavePartial = 0.25;   // relative to the fundamental
constexpr std::uint32_t kDataOffset = 4096;

struct Note {
    double frequency;  // Hz
    double onset;      // seconds from the start of the sound
};

struct Sound {
    const char* file_name;
    double length;      // seconds
    double decay;       // time constant of the exponential decay, seconds
    std::vector<Note> notes;
};

// Equal temperament, A4 = 440 Hz.
double pitch(int semitones_from_a4) { return 440.0 * std::pow(2.0, semitones_from_a4 / 12.0); }

const double G4 = pitch(-2), C5 = pitch(3), D5 = pitch(5), E5 = pitch(7), G5 = pitch(10), A5 = pitch(12),
             C6 = pitch(15), E6 = pitch(19);

std::vector<Sound> sounds() {
    return {
        {"start.wav", 0.75, 0.17, {{G5, 0.0}, {C6, 0.09}}},
        {"pause.wav", 0.60, 0.14, {{E5, 0.0}, {C5, 0.08}}},
        {"focus_done.wav", 2.40, 0.43, {{C5, 0.0}, {E5, 0.16}, {G5, 0.32}, {C6, 0.50}}},
        {"break_done.wav", 2.10, 0.36, {{G4, 0.0}, {D5, 0.19}, {G5, 0.37}}},
        {"control.wav", 0.14, 0.03, {{A5, 0.0}}},
        {"cycle_done.wav", 1.20, 0.22, {{C6, 0.0}, {E6, 0.08}, {G5, 0.15}, {C6, 0.22}}},
    };
}

std::vector<std::int16_t> render(const Sound& sound) {
    const auto count = static_cast<std::size_t>(std::lround(sound.length * kSampleRate));
    std::vector<double> mix(count, 0.0);
    for (const Note& note : sound.notes) {
        const auto first = static_cast<std::size_t>(std::lround(note.onset * kSampleRate));
        for (std::size_t i = first; i < count; ++i) {
            const double t = static_cast<double>(i - first) / kSampleRate;
            const double phase = 2.0 * std::numbers::pi * note.frequency * t;
            mix[i] += std::exp(-t / sound.decay) * (std::sin(phase) + kOctavePartial * std::sin(2.0 * phase));
        }
    }
    double loudest = 0.0;
    for (double v : mix) loudest = std::max(loudest, std::abs(v));
    const double scale = loudest > 0.0 ? kPeak / loudest : 0.0;
    std::vector<std::int16_t> samples(count);
    for (std::size_t i = 0; i < count; ++i) samples[i] = static_cast<std::int16_t>(std::lround(mix[i] * scale));
    return samples;
}

void put16(std::vector<std::uint8_t>& out, std::uint16_t v) {
    out.push_back(static_cast<std::uint8_t>(v & 0xFF));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}
void put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<std::uint8_t>((v >> shift) & 0xFF));
}
void put_id(std::vector<std::uint8_t>& out, const char (&id)[5]) { out.insert(out.end(), id, id + 4); }

std::vector<std::uint8_t> wav_file(const std::vector<std::int16_t>& samples) {
    const auto data_bytes = static_cast<std::uint32_t>(samples.size() * 2);
    std::vector<std::uint8_t> out;
    out.reserve(kDataOffset + data_bytes);
    put_id(out, "RIFF");
    put32(out, kDataOffset - 8 + data_bytes);
    put_id(out, "WAVE");
    put_id(out, "fmt ");
    put32(out, 16);
    put16(out, 1);               // linear PCM
    put16(out, 1);               // mono
    put32(out, kSampleRate);
    put32(out, kSampleRate * 2); // bytes per second
    put16(out, 2);               // block alignment
    put16(out, 16);              // bits per sample
    // The filler chunk: 8 bytes of header plus its body end where "data" begins.
    const std::uint32_t filler = kDataOffset - 8 - static_cast<std::uint32_t>(out.size()) - 8;
    put_id(out, "JUNK");
    put32(out, filler);
    out.resize(out.size() + filler, 0);
    put_id(out, "data");
    put32(out, data_bytes);
    for (std::int16_t s : samples) put16(out, static_cast<std::uint16_t>(s));
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: make_chimes OUTPUT_DIR\n";
        return 2;
    }
    const std::filesystem::path dir = argv[1];
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    for (const Sound& sound : sounds()) {
        const auto bytes = wav_file(render(sound));
        const auto path = dir / sound.file_name;
        std::ofstream file(path, std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        if (!file) {
            std::cerr << "make_chimes: could not write " << path.string() << "\n";
            return 1;
        }
    }
    return 0;
}
