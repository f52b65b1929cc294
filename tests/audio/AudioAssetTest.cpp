// Clips and mixer files through the asset registry.
#include <gtest/gtest.h>

#include <sndfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "host/audio/AudioClip.h"
#include "host/audio/MixerGroup.h"
#include "host/core/Log.h"

using namespace host;
namespace fs = std::filesystem;

namespace {

// Gives each test an empty asset folder and an empty log capture, and afterwards puts the former
// asset root back.
class AudioAssets : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes that run at the same time out of each other's
        // folder; tests within one process use the same path, one after the other.
        root = fs::temp_directory_path() / ("paperstitch_audio_assets_" + std::to_string(::getpid()));
        fs::create_directories(root / "audio");
        oldRoot = Assets::Root();
        Assets::SetRoot(root.string());
        Log::ClearCapture();
    }
    void TearDown() override {
        Assets::SetRoot(oldRoot);
        fs::remove_all(root);
    }
    // Writes `frames` frames of a ramp with libsndfile in the given format.
    void WriteSound(const std::string& rel, int format, int channels, int rate, int frames) {
        SF_INFO info{};
        info.samplerate = rate;
        info.channels = channels;
        info.format = format;
        // The assertion below leaves this helper only, not the test that called it, so after a
        // failed open the test runs on without its file.
        SNDFILE* f = sf_open((root / rel).c_str(), SFM_WRITE, &info);
        ASSERT_NE(f, nullptr) << sf_strerror(nullptr);
        std::vector<float> data(static_cast<size_t>(frames) * channels);
        // Samples are interleaved and the sine runs over all of them, so in a stereo file the two
        // channels hold neighbouring points of one wave with a peak of 0.5.
        for (size_t i = 0; i < data.size(); ++i) data[i] = 0.5f * std::sin(0.05f * static_cast<float>(i));
        // The count is in frames, not samples: the call reads frames times channels values from
        // the buffer.
        sf_writef_float(f, data.data(), frames);
        sf_close(f);
    }
    // The temporary stream is closed at the end of the statement, so the text is on disk before
    // the caller loads it.
    void WriteText(const std::string& rel, const std::string& text) { std::ofstream(root / rel) << text; }

    fs::path root;
    std::string oldRoot;
};

// One row both writes a file and states what loading it must report.
struct ClipFile {
    const char* file;
    int format;
    int channels, rate, frames;
};

TEST_F(AudioAssets, LoadsClipsWithNameLengthChannelsAndRate) {
    // The expected lengths follow from frames over rate: 11025 / 22050 is 0.5 s, 4410 / 44100 is
    // 0.1 s and 24000 / 48000 is 0.5 s.
    const ClipFile files[] = {
        {"audio/jump.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, 22050, 11025},
        {"audio/wind.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 2, 44100, 4410},
        {"audio/theme.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 2, 48000, 24000},
    };
    for (const auto& c : files) {
        WriteSound(c.file, c.format, c.channels, c.rate, c.frames);
        auto clip = Assets::Load<AudioClip>(c.file);
        ASSERT_NE(clip, nullptr) << c.file;
        // The name is the file name without folder and extension, "jump" for "audio/jump.wav".
        EXPECT_EQ(clip->name(), fs::path(c.file).stem().string());
        EXPECT_EQ(clip->channels(), c.channels);
        EXPECT_EQ(clip->rate(), c.rate);
        EXPECT_EQ(clip->frames(), c.frames);
        EXPECT_FLOAT_EQ(clip->length(), static_cast<float>(c.frames) / c.rate);
        // Float data is scaled, not clipped: the ramp's peak stays near 0.5.
        int peak = 0;
        // Widened to int first, so that -32768 has an absolute value too.
        for (int16_t v : clip->samples()) peak = std::max(peak, std::abs(static_cast<int>(v)));
        // The tolerance leaves room for Vorbis, which does not give back the exact samples.
        EXPECT_NEAR(peak / 32767.0, 0.5, 0.05) << c.file;
        EXPECT_EQ(Assets::Load<AudioClip>(c.file), clip);  // shared
    }
}

TEST_F(AudioAssets, BrokenOrMissingClipGivesOneLineAndNothing) {
    WriteText("audio/broken.wav", "RIFF this is not a sound");
    WriteSound("audio/surround.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 6, 48000, 100);
    // Opening a pipe for reading normally blocks until somebody opens it for writing, so a loader
    // that did not look at the file type first could hang here.
    ASSERT_EQ(::mkfifo((root / "audio/pipe.wav").c_str(), 0600), 0);  // refused, never waited on
    for (const char* path : {"audio/broken.wav", "audio/missing.ogg", "audio/pipe.wav", "audio/surround.wav"}) {
        // Cleared for each path, so that the size check below counts the lines of this one load.
        Log::ClearCapture();
        EXPECT_EQ(Assets::Load<AudioClip>(path), nullptr);
        EXPECT_EQ(Log::Captured().size(), 1u) << path;
        EXPECT_TRUE(Log::Contains(std::string("[Assets] Could not load AudioClip \"") + path + "\": ", LogLevel::Error));
        if (std::string(path) == "audio/pipe.wav") {
            EXPECT_TRUE(Log::Contains("\"audio/pipe.wav\": it is not a regular file", LogLevel::Error));
        }
    }
    // The capture still holds only the last path's line, so surround.wav has to stay last in the
    // list above.
    EXPECT_TRUE(Log::Contains("6 channels", LogLevel::Error));
}

TEST_F(AudioAssets, MakeRefusesImpossibleClips) {
    EXPECT_EQ(AudioClip::Make("x", {1, 2, 3}, 2, 48000), nullptr);  // a partial frame
    EXPECT_EQ(AudioClip::Make("x", {1, 2}, 3, 48000), nullptr);
    // With a rate of 0 the length, frames over rate, would have no value.
    EXPECT_EQ(AudioClip::Make("x", {1, 2}, 1, 0), nullptr);
    // Four samples in two channels make 2 frames, and at 4 frames per second that is 0.5 s.
    auto c = AudioClip::Make("x", {1, 2, 3, 4}, 2, 4);
    ASSERT_NE(c, nullptr);
    EXPECT_FLOAT_EQ(c->length(), 0.5f);
}

TEST_F(AudioAssets, MixerGroupsAreSharedByReferenceAndChained) {
    WriteText("audio/Main.mixer.json", R"({"groups": [
        {"name": "Master", "volume": 0.5},
        {"name": "Music", "parent": "Master", "volume": 0.8},
        {"name": "SFX", "parent": "Master", "mute": true}]})");
    // The part after the # picks one group out of the file.
    auto music = Assets::Load<MixerGroup>("audio/Main.mixer.json#Music");
    ASSERT_NE(music, nullptr);
    EXPECT_EQ(music->name(), "Music");
    // A group's volume is multiplied by its parent's: 0.8 × 0.5.
    EXPECT_FLOAT_EQ(music->EffectiveVolume(), 0.4f);
    auto master = Assets::Load<MixerGroup>("audio/Main.mixer.json#Master");
    ASSERT_NE(master, nullptr);
    // The parent reached through Music and the Master loaded by its own reference must be one
    // object, so that a change to either is seen by both.
    EXPECT_EQ(music->parent, master);
    EXPECT_EQ(Assets::Load<AudioMixer>("audio/Main.mixer.json")->Find("Music"), music);
    EXPECT_FLOAT_EQ(Assets::Load<MixerGroup>("audio/Main.mixer.json#SFX")->EffectiveVolume(), 0.0f);
    EXPECT_TRUE(Log::Captured().empty());
}

TEST_F(AudioAssets, BadMixerFilesAreRefusedWithTheReason) {
    struct Case {
        const char* text;
        const char* reason;
    };
    // Each text breaks one rule. In the last one B does exist but comes after A: parents must be
    // listed before their children, which also means that parent links cannot form a loop.
    const Case cases[] = {
        {"{", "not valid JSON"},
        {R"({"groups": [], "groups": []})", "duplicate member \"groups\""},
        {R"({"groups": {}})", "\"groups\" array"},
        {R"({"groups": [{"volume": 1}]})", "needs a \"name\""},
        {R"({"groups": [{"name": "A"}, {"name": "A"}]})", "listed twice"},
        {R"({"groups": [{"name": "A", "volume": -1}]})", "0 or more"},
        {R"({"groups": [{"name": "A", "parent": "B"}, {"name": "B"}]})", "listed before it"},
    };
    int i = 0;
    for (const auto& c : cases) {
        // Each case has a file name of its own, so an earlier load of the same path cannot answer
        // for it.
        std::string file = "audio/bad" + std::to_string(i++) + ".mixer.json";
        WriteText(file, c.text);
        Log::ClearCapture();
        EXPECT_EQ(Assets::Load<AudioMixer>(file), nullptr) << c.text;
        EXPECT_TRUE(Log::Contains(c.reason, LogLevel::Error)) << c.text;
        EXPECT_EQ(Log::Captured().size(), 1u);
    }
    std::filesystem::create_directories(root / "audio/folder.mixer.json");
    Log::ClearCapture();
    EXPECT_EQ(Assets::Load<AudioMixer>("audio/folder.mixer.json"), nullptr);
    EXPECT_TRUE(Log::Contains("the file cannot be read (it is a folder)", LogLevel::Error));
    // The log is not cleared from here on, so the two checks that follow look for their reason and
    // do not count lines.
    WriteText("audio/ok.mixer.json", R"({"groups": [{"name": "A"}]})");
    EXPECT_EQ(Assets::Load<MixerGroup>("audio/ok.mixer.json#Nope"), nullptr);
    EXPECT_TRUE(Log::Contains("no group of that name", LogLevel::Error));
    // The file itself is good, but a group reference without a # names no group; the error shows
    // the form that is expected.
    EXPECT_EQ(Assets::Load<MixerGroup>("audio/ok.mixer.json"), nullptr);
    EXPECT_TRUE(Log::Contains("<mixer file>#<group name>", LogLevel::Error));
}

}  // namespace
