// Set-up of the music, sound-effect and scene-change tests: an engine that mixes on the
// loopback device with a tap on the mix, tones made in memory or written as WAV files into a
// content folder of the test's own, and the level of one tone in a stretch of the mix.
#pragma once

#include <gtest/gtest.h>

#include <stdlib.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "host/audio/AudioClip.h"
#include "host/audio/AudioSystem.h"
#include "host/core/Asset.h"
#include "host/core/Engine.h"
#include "host/core/Log.h"
#include "host/data/DataFolder.h"
#include "host/data/Prefs.h"
#include "host/data/Project.h"
#include "host/render/Screen.h"
#include "tests/game/GameScene.h"

namespace soundtest {

constexpr int kRate = 48000;
using gametest::kFrame;
constexpr int kSamplesPerFrame = kRate / 60;

// Frequencies with a whole number of cycles in one frame of samples, so the level of each can be
// read from any frame-aligned stretch of the mix.
constexpr float kLowHz = 480.0f;
constexpr float kHighHz = 720.0f;

inline std::vector<float> ToneSamples(float seconds, float amplitude, float hz) {
    size_t n = static_cast<size_t>(std::lround(seconds * kRate));
    std::vector<float> s(n);
    for (size_t i = 0; i < n; ++i)
        s[i] = amplitude * static_cast<float>(std::sin(2.0 * 3.14159265358979 * hz * static_cast<double>(i) / kRate));
    return s;
}

inline std::shared_ptr<host::AudioClip> Tone(const char* name, float seconds, float hz = kLowHz, float amplitude = 0.5f) {
    auto clip = host::AudioClip::MakeFromFloats(name, ToneSamples(seconds, amplitude, hz), 1, kRate);
    return clip;
}

// A content folder of the test's own: project.json, scenes and sounds. The asset root points at
// it until the fixture ends.
class Content {
public:
    Content() {
        std::string tmpl = (std::filesystem::temp_directory_path() / "paperstitch-sound-XXXXXX").string();
        if (mkdtemp(tmpl.data())) root_ = tmpl;
        previousRoot_ = host::Assets::Root();
        host::Assets::SetRoot(root_);
        host::Project::Reset();
    }
    ~Content() {
        host::Assets::SetRoot(previousRoot_);
        host::Project::Reset();
        std::error_code ec;
        std::filesystem::remove_all(root_, ec);
    }
    Content(const Content&) = delete;
    Content& operator=(const Content&) = delete;

    void Write(const std::string& relative, const std::string& text) const {
        std::filesystem::path p = std::filesystem::path(root_) / relative;
        std::filesystem::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << text;
    }
    // A 16-bit mono WAV of a tone.
    void WriteTone(const std::string& relative, float seconds, float hz, float amplitude = 0.5f) const {
        std::vector<float> s = ToneSamples(seconds, amplitude, hz);
        std::string bytes = "RIFF";
        auto u32 = [&](uint32_t v) { bytes.append(reinterpret_cast<const char*>(&v), 4); };
        auto u16 = [&](uint16_t v) { bytes.append(reinterpret_cast<const char*>(&v), 2); };
        u32(static_cast<uint32_t>(36 + s.size() * 2));
        bytes += "WAVEfmt ";
        u32(16);
        u16(1);
        u16(1);
        u32(kRate);
        u32(kRate * 2);
        u16(2);
        u16(16);
        bytes += "data";
        u32(static_cast<uint32_t>(s.size() * 2));
        for (float v : s) u16(static_cast<uint16_t>(static_cast<int16_t>(std::lround(v * 32767.0f))));
        Write(relative, bytes);
    }

private:
    std::string root_;
    std::string previousRoot_;
};

// A data folder of the test's own, fresh and empty, in use with empty preferences while this
// lives; then the folder in use before is set again and this one removed.
class DataFolderScope {
public:
    explicit DataFolderScope(const std::string& what) {
        std::string tmpl = (std::filesystem::temp_directory_path() / ("paperstitch-" + what + "-XXXXXX")).string();
        if (mkdtemp(tmpl.data())) dir_ = tmpl;
        previous_ = host::DataFolder::Path();
        host::DataFolder::Set(dir_);
        host::Prefs::Shared().DeleteAll();
    }
    ~DataFolderScope() {
        host::DataFolder::Set(previous_);
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    DataFolderScope(const DataFolderScope&) = delete;
    DataFolderScope& operator=(const DataFolderScope&) = delete;
    const std::string& dir() const { return dir_; }

private:
    std::string dir_, previous_;
};

class SoundTest : public ::testing::Test {
protected:
    void SetUp() override {
        host::Log::SetConsole(false);
        host::Log::ClearCapture();
        host::AudioSystem::SetPreferredOutput(host::AudioOutput::Loopback);
        host::AudioSystem::SetLoopbackRate(kRate);
        host::Screen::SetSize(1280, 720);
        engine = std::make_unique<host::Engine>();
        engine->CreateScene("SoundTest");
        host::AudioSystem::Get().SetMixTap([this](const float* s, int frames, int channels) {
            for (int i = 0; i < frames; ++i) mix.push_back(s[i * channels]);  // the left channel
        });
    }
    void TearDown() override {
        engine.reset();
        host::Log::SetConsole(true);
    }

    void Frames(int n) { engine->RunFrames(n, kFrame); }
    // Runs `frames` frames and gives the amplitude of the tone `hz` in what they mixed.
    float Level(int frames, float hz = kLowHz) {
        mix.clear();
        Frames(frames);
        return ToneLevel(mix, hz);
    }
    // The amplitude of a tone in the samples (a single-frequency Fourier sum).
    static float ToneLevel(const std::vector<float>& s, float hz) {
        if (s.empty()) return 0.0f;
        double re = 0, im = 0;
        for (size_t i = 0; i < s.size(); ++i) {
            double ph = 2.0 * 3.14159265358979 * hz * static_cast<double>(i) / kRate;
            re += s[i] * std::cos(ph);
            im += s[i] * std::sin(ph);
        }
        return static_cast<float>(2.0 * std::sqrt(re * re + im * im) / static_cast<double>(s.size()));
    }

    std::unique_ptr<host::Engine> engine;
    std::vector<float> mix;  // left channel of the mix since the last Level
};

}  // namespace soundtest
