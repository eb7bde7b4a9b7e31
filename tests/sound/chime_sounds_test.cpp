/*
 * Checks the WAV bytes that chime_wav builds for six chime kinds against a table of file sizes,
 * note onsets and decay times. Each test takes one table row, asks for the sound anew and shares
 * no state with the others. One test reads the header fields at fixed offsets; the other three
 * turn the bytes after 4096 into samples and measure peaks or the strength of single frequencies.
 * Sizes and times in the table belong together: Start has (70246 - 4096) / 2 = 33075 samples,
 * which is 0.75 s.
 */
#include "sound/chime_sounds.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "wav_analysis.hpp"

namespace fernlark {
namespace {

using fltest::le16;
using fltest::le32;
using fltest::tone_strength;

struct Note {
    double frequency;
    double onset;  // seconds
};

struct Expected {
    ChimeKind kind;
    std::uint32_t file_size;
    double decay;  // seconds for the amplitude to fall by e after the last note
    std::vector<Note> notes;
};

// GoogleTest finds this by argument-dependent lookup and uses it to show the parameter in its
// output.
void PrintTo(const Expected& e, std::ostream* os) { *os << "ChimeKind " << static_cast<int>(e.kind); }

const std::vector<Expected>& expected_sounds() {
    static const std::vector<Expected> table = {
        {ChimeKind::Start, 70246, 0.17, {{784.0, 0.0}, {1046.5, 0.09}}},
        {ChimeKind::Pause, 57016, 0.14, {{659.3, 0.0}, {523.3, 0.08}}},
        {ChimeKind::FocusDone, 215776, 0.43, {{523.3, 0.0}, {659.3, 0.16}, {784.0, 0.32}, {1046.5, 0.50}}},
        {ChimeKind::BreakDone, 189316, 0.36, {{392.0, 0.0}, {587.3, 0.19}, {784.0, 0.37}}},
        {ChimeKind::Control, 16444, 0.03, {{880.0, 0.0}}},
        {ChimeKind::CycleDone, 109936, 0.22, {{1046.5, 0.0}, {1318.5, 0.08}, {784.0, 0.15}, {1046.5, 0.22}}},
    };
    return table;
}

// Joins byte pairs from offset 4096 on into signed samples. A lone last byte is dropped, and input
// of 4096 bytes or less gives an empty list. The result owns its samples and does not depend on
// the bytes afterwards.
std::vector<std::int16_t> samples_of(std::span<const std::uint8_t> wav) {
    std::vector<std::int16_t> samples;
    for (std::size_t at = 4096; at + 1 < wav.size(); at += 2) samples.push_back(static_cast<std::int16_t>(le16(wav, at)));
    return samples;
}

// Sample index nearest to a time at 44100 Hz: 0.002 s is 88.2, so 88.
std::size_t at_seconds(double seconds) { return static_cast<std::size_t>(std::lround(seconds * 44100.0)); }

class ChimeSoundTest : public testing::TestWithParam<Expected> {};

TEST_P(ChimeSoundTest, IsAMonoPcmWaveWithItsSamplesAtByte4096) {
    const Expected& e = GetParam();
    const auto wav = chime_wav(e.kind);
    // Stops the test on a wrong size, because the reads below index the header without a bounds
    // check.
    ASSERT_EQ(wav.size(), e.file_size);
    const std::uint32_t data_bytes = e.file_size - 4096;

    EXPECT_EQ(std::string(wav.begin(), wav.begin() + 4), "RIFF");
    EXPECT_EQ(le32(wav, 4), e.file_size - 8);
    EXPECT_EQ(std::string(wav.begin() + 8, wav.begin() + 12), "WAVE");
    EXPECT_EQ(std::string(wav.begin() + 12, wav.begin() + 16), "fmt ");
    EXPECT_EQ(le32(wav, 16), 16u);
    EXPECT_EQ(le16(wav, 20), 1u) << "linear PCM";
    EXPECT_EQ(le16(wav, 22), 1u) << "one channel";
    EXPECT_EQ(le32(wav, 24), 44100u);
    EXPECT_EQ(le32(wav, 28), 88200u);
    EXPECT_EQ(le16(wav, 32), 2u);
    EXPECT_EQ(le16(wav, 34), 16u);
    // The filler chunk puts the samples at 4096: its 8-byte header ends at 44, 4044 filler bytes
    // lead to 4088, and the 8-byte data header fills the rest.
    EXPECT_EQ(std::string(wav.begin() + 36, wav.begin() + 40), "JUNK");
    EXPECT_EQ(le32(wav, 40), 4044u);
    EXPECT_EQ(std::string(wav.begin() + 4088, wav.begin() + 4092), "data");
    EXPECT_EQ(le32(wav, 4092), data_bytes);
}

TEST_P(ChimeSoundTest, PeaksAt80PercentAndStartsWithoutFadeIn) {
    const auto samples = samples_of(chime_wav(GetParam().kind));
    // 0.8 × 32767 is 26213.6, with the fraction dropped.
    EXPECT_EQ(fltest::peak(samples), 26213);
    // Within the first 2 ms the first note is already near its full strength.
    const std::span<const std::int16_t> opening(samples.data(), at_seconds(0.002));
    EXPECT_GT(fltest::peak(opening), 26213 / 4);
}

TEST_P(ChimeSoundTest, EachNoteEntersAtItsOnset) {
    const Expected& e = GetParam();
    const auto samples = samples_of(chime_wav(e.kind));
    const std::size_t window = at_seconds(0.02);
    for (const Note& note : e.notes) {
        const std::size_t onset = at_seconds(note.onset);
        const double after = tone_strength(samples, onset, window, note.frequency);
        // The window ends right where the note starts. A note at time 0 has nothing before it and
        // is compared with 0.
        const double before = onset >= window ? tone_strength(samples, onset - window, window, note.frequency) : 0.0;
        // A note that sounds already (the same pitch again) at least doubles.
        EXPECT_GT(after, 2.0 * before) << note.frequency << " Hz at " << note.onset << " s";
        EXPECT_GT(after, 2000.0) << note.frequency << " Hz at " << note.onset << " s";
        // Nothing of it sounds a window earlier than its onset, unless it was there before.
        if (onset >= 2 * window) {
            // A pitch still ringing from an earlier note may be slightly stronger one window
            // further back, which the factor 1.2 allows. The added 1.0 keeps the limit above zero
            // when both windows are silent.
            const double earlier = tone_strength(samples, onset - 2 * window, window, note.frequency);
            EXPECT_LT(earlier, 1.2 * before + 1.0);
        }
    }
}

TEST_P(ChimeSoundTest, DecaysByEAfterTheLastNote) {
    const Expected& e = GetParam();
    const auto samples = samples_of(chime_wav(e.kind));
    const Note& last = e.notes.back();
    const std::size_t window = at_seconds(0.01);
    // Measuring starts 20 ms after the onset, past the attack, and again one decay time later. For
    // Start that is 0.11 s and 0.28 s, and the ratio must lie within 15 % of 2.718.
    const std::size_t t1 = at_seconds(last.onset + 0.02);
    const std::size_t t2 = t1 + at_seconds(e.decay);
    ASSERT_LT(t2 + window, samples.size());
    const double ratio = tone_strength(samples, t1, window, last.frequency) / tone_strength(samples, t2, window, last.frequency);
    EXPECT_NEAR(ratio, std::exp(1.0), 0.15 * std::exp(1.0));
}

std::string kind_name(const testing::TestParamInfo<Expected>& info) {
    // Indexed by the enumerator's value, so the order must follow ChimeKind, and a new kind needs
    // a name here.
    static const char* const names[] = {"Start", "Pause", "FocusDone", "BreakDone", "Control", "CycleDone"};
    return names[static_cast<int>(info.param.kind)];
}

INSTANTIATE_TEST_SUITE_P(ChimeSounds, ChimeSoundTest, testing::ValuesIn(expected_sounds()), kind_name);

}  // namespace
}  // namespace fernlark
