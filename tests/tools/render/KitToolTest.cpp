// The built tool making sample-pack kits end to end: names, levels kept across a
// sound's layers, the manifest, the SFZ and DecentSampler mappings read back, hits from
// a MIDI file and values given as text.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sndfile.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <complex>
#include <fstream>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <numeric>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "Core/FactoryPresets.h"
#include "Core/Parameters.h"
#include "RunTool.h"
#include "loudness/Loudness.h"
#include "options/RenderOptions.h"

namespace tarrabel {
namespace {

using test::runTool;
using test::ScratchFolder;
using test::ToolRun;

struct Samples {
    int rate = 0;
    int channels = 0;
    int rootNote = -1;  // from the smpl chunk
    std::vector<double> left;
    std::vector<double> right;
};

Samples readSamples(const std::filesystem::path& path) {
    Samples s;
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (file == nullptr) {
        ADD_FAILURE() << "cannot read " << path << ": " << sf_strerror(nullptr);
        return s;
    }
    SF_INSTRUMENT instrument{};
    if (sf_command(file, SFC_GET_INSTRUMENT, &instrument, sizeof instrument) == SF_TRUE) {
        s.rootNote = static_cast<unsigned char>(instrument.basenote);
    }
    s.rate = info.samplerate;
    s.channels = info.channels;
    std::vector<double> frames(static_cast<std::size_t>(info.frames * info.channels));
    sf_readf_double(file, frames.data(), info.frames);
    sf_close(file);
    for (std::size_t i = 0; i < frames.size(); i += static_cast<std::size_t>(info.channels)) {
        s.left.push_back(frames[i]);
        s.right.push_back(frames[i + static_cast<std::size_t>(info.channels) - 1]);
    }
    return s;
}

double peakOf(const Samples& s) {
    double peak = 0.0;
    for (std::size_t i = 0; i < s.left.size(); ++i) {
        peak = std::max({peak, std::abs(s.left[i]), std::abs(s.right[i])});
    }
    return peak;
}

std::string readText(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

ToolRun runOk(const std::vector<std::string>& args) {
    ToolRun run = runTool(args);
    EXPECT_EQ(run.status, 0) << run.err;
    return run;
}

// Renders one file with `args` and returns its samples.
Samples renderOne(const ScratchFolder& folder, const std::string& name,
                  std::vector<std::string> args) {
    args.insert(args.end(), {"-o", (folder / name).string()});
    runOk(args);
    return readSamples(folder / name);
}

TEST(KitTool, NamePatternsNameEveryFileAndRefuseClashes) {
    ScratchFolder folder;
    const auto kit = folder / "kit";
    runOk({"--all-presets", kit.string(), "--length", "0.05", "--velocities", "0.5,1",
           "--name-pattern", "{index} {preset} {number} v{velocity}"});
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(kit)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    ASSERT_EQ(names.size(), 40u);
    EXPECT_EQ(names.front(), "01 Warehouse 909 01 v050.wav");
    EXPECT_EQ(names[1], "02 Warehouse 909 01 v100.wav");
    EXPECT_EQ(names.back(), "40 Hardstyle Tail 20 v100.wav");
    // -o keeps the given name's folder and extension; an empty field leaves no double blank.
    runOk({"--length", "0.05", "--notes", "36,48", "--name-pattern", "{name} {number} {note}", "-o",
           (folder / "one.wav").string()});
    EXPECT_TRUE(std::filesystem::exists(folder / "one 36.wav"));
    EXPECT_TRUE(std::filesystem::exists(folder / "one 48.wav"));
}

TEST(KitTool, LayersNormalisedTogetherKeepTheirRatiosExactly) {
    ScratchFolder folder;
    const std::vector<std::string> common{"--preset", "4",   "--length",     "0.3",
                                          "--format", "f64", "--velocities", "0.3,0.6,1"};
    auto plainArgs = common;
    plainArgs.insert(plainArgs.end(), {"-o", (folder / "plain.wav").string()});
    runOk(plainArgs);
    struct Case {
        std::vector<std::string> level;
        bool together;
    };
    const Case cases[] = {
        {{"--normalize", "-1"}, true},
        {{"--loudness", "-18"}, true},
        {{"--normalize", "-1", "--normalize-each"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level.front() + (c.together ? "" : " each"));
        const auto out = folder / ("level" + c.level.front() + std::to_string(c.together) + ".wav");
        auto args = common;
        args.insert(args.end(), c.level.begin(), c.level.end());
        args.insert(args.end(), {"-o", out.string()});
        runOk(args);
        std::vector<double> gains, peaks;
        std::vector<std::optional<double>> loudness;
        for (const char* v : {" v030.wav", " v060.wav", " v100.wav"}) {
            const Samples plain = readSamples(folder / (std::string("plain") + v));
            const Samples levelled = readSamples(out.parent_path() / (out.stem().string() + v));
            ASSERT_EQ(plain.left.size(), levelled.left.size());
            const double gain = levelled.left[1000] / plain.left[1000];
            for (std::size_t i = 0; i < plain.left.size(); ++i) {
                ASSERT_NEAR(levelled.left[i], plain.left[i] * gain, 1e-12) << v << " " << i;
            }
            gains.push_back(gain);
            peaks.push_back(peakOf(levelled));
            LoudnessMeter meter(levelled.rate, 2);
            meter.add(levelled.left.data(), levelled.right.data(), levelled.left.size());
            loudness.push_back(meter.integrated());
        }
        if (c.together) {
            EXPECT_NEAR(gains[0], gains[2], 1e-12);
            EXPECT_NEAR(gains[1], gains[2], 1e-12);
        } else {
            EXPECT_GT(std::abs(gains[0] - gains[2]), 1e-3);
        }
        if (c.level.front() == "--normalize") {
            // The loudest sets the gain; each on its own reaches the level.
            const double wanted = std::pow(10.0, -0.05);
            EXPECT_NEAR(peaks[2], wanted, 1e-12);
            EXPECT_NEAR(peaks[0], c.together ? peaks[0] : wanted, 1e-12);
            EXPECT_LT(peaks[0], peaks[2] * (c.together ? 0.99 : 1.01));
        } else if (LoudnessMeter::available()) {
            ASSERT_TRUE(loudness[2].has_value());
            EXPECT_NEAR(*loudness[2], -18.0, 0.05);
            EXPECT_LT(*loudness[0], -18.5);
        }
    }
}

TEST(KitTool, TheManifestDescribesEveryFileWritten) {
    ScratchFolder folder;
    std::filesystem::create_directory(folder / "pack");
    const auto manifest = folder / "pack.json";
    const ToolRun run = runOk({"--preset", "2", "--set", "46=1", "--notes", "36,43", "--velocities",
                               "0.5,1", "--length", "auto", "--format", "s24", "--manifest",
                               manifest.string(), "-o", (folder / "pack" / "Deep.wav").string()});
    EXPECT_NE(run.out.find("pack.json: 4 files listed"), std::string::npos) << run.out;
    const nlohmann::json json = nlohmann::json::parse(readText(manifest));
    EXPECT_EQ(json["tool"], "tarrabel-render");
    EXPECT_EQ(json["rate"], 48000);
    EXPECT_EQ(json["format"], "s24");
    ASSERT_EQ(json["files"].size(), 4u);
    const std::pair<int, double> cells[] = {{36, 0.5}, {36, 1.0}, {43, 0.5}, {43, 1.0}};
    for (std::size_t i = 0; i < 4; ++i) {
        const nlohmann::json& f = json["files"][i];
        SCOPED_TRACE(f.dump());
        EXPECT_EQ(f["note"], cells[i].first);
        EXPECT_EQ(f["velocity"], cells[i].second);
        EXPECT_EQ(f["preset"], "Deep Current");
        EXPECT_EQ(f["number"], 2);
        const Samples s = readSamples(folder / f["file"].get<std::string>());
        // The smpl note is the key heard, at or below it (the fraction says how far above).
        const double heard = 69.0 + 12.0 * std::log2(f["pitch_hz"].get<double>() / 440.0);
        EXPECT_EQ(s.rootNote, static_cast<int>(std::floor(heard)));
        EXPECT_EQ(f["key"].get<std::string>().substr(0, 2), cells[i].first == 36 ? "E1" : "B1");
        EXPECT_EQ(f["frames"], s.left.size());
        EXPECT_NEAR(f["length"].get<double>(), s.left.size() / 48000.0, 1e-12);
        EXPECT_NEAR(f["peak"].get<double>(), 20.0 * std::log10(peakOf(s)), 1e-9);
        if (LoudnessMeter::available()) {
            LoudnessMeter meter(48000, 2);
            meter.add(s.left.data(), s.right.data(), s.left.size());
            EXPECT_NEAR(f["loudness"].get<double>(), meter.integrated().value(), 0.01);
            EXPECT_NEAR(f["true_peak"].get<double>(), 20.0 * std::log10(meter.truePeak().value()),
                        0.01);
            EXPECT_GE(f["true_peak"].get<double>(), f["peak"].get<double>() - 0.01);
        }
    }
    // Key tracking is on, so the notes differ; velocity 0.5 is softer.
    const auto file = [&](std::size_t i) {
        return readSamples(folder / json["files"][i]["file"].get<std::string>());
    };
    EXPECT_NE(file(1).left, file(3).left);
    EXPECT_LT(peakOf(file(0)), peakOf(file(1)));
}

// A region of a mapping file, whichever format it came from.
struct Region {
    std::string sample;
    int loKey = 0, hiKey = 127, root = -1, loVel = 0, hiVel = 127;
};

std::vector<Region> sfzRegions(const std::string& text) {
    std::vector<Region> regions;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("<region>", 0) != 0) continue;
        Region r;
        // Every opcode but the sample's is one word; the sample runs to the line's end.
        const std::size_t sample = line.find(" sample=");
        r.sample = line.substr(sample + 8);
        std::istringstream words(line.substr(8, sample - 8));
        for (std::string word; words >> word;) {
            const std::string key = word.substr(0, word.find('='));
            const int value = std::stoi(word.substr(word.find('=') + 1));
            if (key == "lokey") r.loKey = value;
            if (key == "hikey") r.hiKey = value;
            if (key == "pitch_keycenter") r.root = value;
            if (key == "lovel") r.loVel = value;
            if (key == "hivel") r.hiVel = value;
        }
        regions.push_back(r);
    }
    return regions;
}

std::vector<Region> dsPresetRegions(const std::string& text) {
    std::vector<Region> regions;
    const std::regex sample("<sample ([^>]*)/>");
    const std::regex attribute("(\\w+)=\"([^\"]*)\"");
    for (auto s = std::sregex_iterator(text.begin(), text.end(), sample);
         s != std::sregex_iterator(); ++s) {
        Region r;
        const std::string attributes = (*s)[1];
        for (auto a = std::sregex_iterator(attributes.begin(), attributes.end(), attribute);
             a != std::sregex_iterator(); ++a) {
            const std::string key = (*a)[1], value = (*a)[2];
            if (key == "path") r.sample = value;
            if (key == "loNote") r.loKey = std::stoi(value);
            if (key == "hiNote") r.hiKey = std::stoi(value);
            if (key == "rootNote") r.root = std::stoi(value);
            if (key == "loVel") r.loVel = std::stoi(value);
            if (key == "hiVel") r.hiVel = std::stoi(value);
        }
        regions.push_back(r);
    }
    return regions;
}

TEST(KitTool, TheSfzAndDecentSamplerMappingsPlayEachRenderAtItsNoteAndVelocity) {
    ScratchFolder folder;
    const auto kit = folder / "kit";
    std::filesystem::create_directory(kit);
    const std::vector<int> notes{36, 41, 55};
    const std::vector<double> velocities{0.2, 0.55, 1.0};
    const std::vector<std::string> sound{"--preset", "9",   "--set",    "46=1",
                                         "--length", "0.2", "--format", "f32"};
    auto args = sound;
    args.insert(args.end(), {"--notes", "36,41,55", "--velocities", "0.2,0.55,1", "--sfz",
                             "--dspreset", "-o", (kit / "Pulse.wav").string()});
    runOk(args);
    // Each file is what one hit at its note and velocity renders.
    std::map<std::string, Samples> direct;
    for (const int note : notes) {
        for (const double v : velocities) {
            auto one = sound;
            char hit[32];
            std::snprintf(hit, sizeof hit, "0:%d:%g", note, v);
            one.insert(one.end(), {"--hit", hit});
            direct[std::to_string(note) + "/" + std::to_string(std::lround(v * 127))] =
                renderOne(folder, "direct.wav", one);
        }
    }
    const std::pair<const char*, std::vector<Region> (*)(const std::string&)> formats[] = {
        {"Pulse.sfz", sfzRegions}, {"Pulse.dspreset", dsPresetRegions}};
    for (const auto& [name, read] : formats) {
        SCOPED_TRACE(name);
        const std::vector<Region> regions = read(readText(kit / name));
        ASSERT_EQ(regions.size(), 9u);
        for (int key = 0; key <= 127; ++key) {
            for (int vel = 1; vel <= 127; ++vel) {
                int count = 0;
                for (const Region& r : regions) {
                    count += r.loKey <= key && key <= r.hiKey && r.loVel <= vel && vel <= r.hiVel;
                }
                ASSERT_EQ(count, 1) << "key " << key << ", velocity " << vel;
            }
        }
        for (const Region& r : regions) {
            SCOPED_TRACE(r.sample);
            ASSERT_TRUE(std::filesystem::is_regular_file(kit / r.sample));
            // The layer answers its own velocity (the rounded MIDI value of the render's).
            int own = -1;
            for (const double v : velocities) {
                const int midi = static_cast<int>(std::lround(v * 127));
                if (r.loVel <= midi && midi <= r.hiVel) own = midi;
            }
            const Samples file = readSamples(kit / r.sample);
            const Samples& wanted = direct.at(std::to_string(r.root) + "/" + std::to_string(own));
            EXPECT_EQ(file.left, wanted.left);
        }
    }
    const std::string sfz = readText(kit / "Pulse.sfz");
    EXPECT_NE(sfz.find("amp_veltrack=0 pitch_keytrack=100 loop_mode=one_shot"), std::string::npos)
        << sfz;
}

TEST(KitTool, NotesWithoutKeyTrackingGiveIdenticalFilesAndSaySo) {
    ScratchFolder folder;
    const ToolRun run = runOk({"--length", "0.1", "--notes", "36,60", "--format", "f64", "-o",
                               (folder / "k.wav").string()});
    EXPECT_NE(run.err.find("MIDI tuning is off in the sound, so --notes 36,60 give identical "
                           "files (--set 46=1 turns it on)"),
              std::string::npos)
        << run.err;
    EXPECT_EQ(readSamples(folder / "k n36.wav").left, readSamples(folder / "k n60.wav").left);
}

std::vector<std::uint8_t> midiFile() {
    // Format 1, 96 ticks a quarter: track 0 holds the tempo map (120 bpm, 60 bpm from
    // tick 192, i.e. 1 s), track 1 the notes, with running status and a note-off.
    const std::vector<std::uint8_t> tempo{0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20,  // 0.5 s/q
                                          0x81, 0x40, 0xFF, 0x51, 0x03, 0x0F, 0x42,
                                          0x40, 0x00, 0xFF, 0x2F, 0x00};
    const std::vector<std::uint8_t> notes{0x00, 0x90, 36,   127,       // 0 s
                                          0x60, 36,   0,               // 0.5 s, off
                                          0x00, 48,   64,              // 0.5 s
                                          0x81, 0x40, 0x90, 40,  100,  // tick 288: 2 s
                                          0x00, 0xFF, 0x2F, 0x00};
    std::vector<std::uint8_t> file{'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1, 0, 2, 0, 96};
    for (const auto* track : {&tempo, &notes}) {
        file.insert(file.end(),
                    {'M', 'T', 'r', 'k', 0, 0, 0, static_cast<std::uint8_t>(track->size())});
        file.insert(file.end(), track->begin(), track->end());
    }
    return file;
}

TEST(KitTool, AMidiFileWithATempoChangePlaysAsTheSameHitsGivenAsOptions) {
    ScratchFolder folder;
    const auto mid = folder / "groove.mid";
    {
        const std::vector<std::uint8_t> bytes = midiFile();
        std::ofstream(mid, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
    }
    const std::vector<std::string> common{"--set", "46=1", "--length", "auto", "--format", "f64"};
    auto fromMidi = common;
    fromMidi.insert(fromMidi.end(), {"--midi", mid.string()});
    char soft[16], mid100[16];
    std::snprintf(soft, sizeof soft, "%.9g", 64.0f / 127.0f);
    std::snprintf(mid100, sizeof mid100, "%.9g", 100.0f / 127.0f);
    auto fromHits = common;
    fromHits.insert(fromHits.end(), {"--hit", "0:36:1", "--hit", std::string("0.5:48:") + soft,
                                     "--hit", std::string("2:40:") + mid100});
    const Samples a = renderOne(folder, "midi.wav", fromMidi);
    const Samples b = renderOne(folder, "hits.wav", fromHits);
    ASSERT_GT(a.left.size(), 2 * 48000);
    EXPECT_EQ(a.left, b.left);
}

TEST(KitTool, ADamagedMidiFileIsRefusedAndNothingIsWritten) {
    ScratchFolder folder;
    const auto mid = folder / "bad.mid";
    std::vector<std::uint8_t> bytes = midiFile();
    bytes.resize(bytes.size() - 6);  // the last track is cut short
    std::ofstream(mid, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    const ToolRun run = runTool({"--midi", mid.string(), "-o", (folder / "out.wav").string()});
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find("--midi " + mid.string() + ": a chunk longer than the file"),
              std::string::npos)
        << run.err;
    EXPECT_EQ(folder.entries(), std::vector<std::string>{"bad.mid"});
}

TEST(KitTool, SetTextGivesTheValueTheParameterReadsFromItsText) {
    ScratchFolder folder;
    const std::vector<std::string> common{"--length", "0.2", "--format", "f64"};
    struct Case {
        std::string text;  // --set-text
        unsigned index;
        double plain;  // the value it stands for
    };
    const Case cases[] = {
        {"A Pitch=60 Hz", 2, 60.0},
        {"2=60", 2, 60.0},
        {"master TONE=8 kHz", 37, 8000.0},
        {"B Decay=250 ms", layerParam(kickB, decayOffset), 250.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        auto byText = common;
        byText.insert(byText.end(), {"--set-text", c.text});
        auto byValue = common;
        char set[64];
        std::snprintf(set, sizeof set, "%u=%.17g", c.index, normalized(c.index, c.plain));
        byValue.insert(byValue.end(), {"--set", set});
        EXPECT_EQ(renderOne(folder, "text.wav", byText).left,
                  renderOne(folder, "value.wav", byValue).left);
    }
}

// The strongest spectral peak of `x` between 10 Hz and 2 kHz: a Hann window, zero
// padding to a fine grid and a parabola through the log magnitudes around the peak.
double spectralPeak(const std::vector<double>& x, double rate) {
    std::size_t size = 1 << 14;
    while (size < 8 * x.size()) size <<= 1;
    std::vector<std::complex<double>> bins(size);
    for (std::size_t i = 0; i < x.size(); ++i) {
        bins[i] = x[i] * (0.5 - 0.5 * std::cos(2.0 * M_PI * static_cast<double>(i) /
                                               static_cast<double>(x.size() - 1)));
    }
    // Recursive halving, the even and odd samples transformed apart.
    const std::function<void(std::vector<std::complex<double>>&)> fft =
        [&fft](std::vector<std::complex<double>>& a) {
            const std::size_t n = a.size();
            if (n == 1) return;
            std::vector<std::complex<double>> even(n / 2), odd(n / 2);
            for (std::size_t i = 0; i < n / 2; ++i) {
                even[i] = a[2 * i];
                odd[i] = a[2 * i + 1];
            }
            fft(even);
            fft(odd);
            for (std::size_t k = 0; k < n / 2; ++k) {
                const std::complex<double> t =
                    std::polar(1.0, -2.0 * M_PI * static_cast<double>(k) / static_cast<double>(n)) *
                    odd[k];
                a[k] = even[k] + t;
                a[k + n / 2] = even[k] - t;
            }
        };
    fft(bins);
    const double bin = rate / static_cast<double>(size);
    std::size_t best = static_cast<std::size_t>(10.0 / bin);
    for (std::size_t k = best; k < static_cast<std::size_t>(2000.0 / bin); ++k) {
        if (std::abs(bins[k]) > std::abs(bins[best])) best = k;
    }
    const double a = std::log(std::abs(bins[best - 1]));
    const double b = std::log(std::abs(bins[best]));
    const double c = std::log(std::abs(bins[best + 1]));
    return (static_cast<double>(best) + 0.5 * (a - c) / (a - 2.0 * b + c)) * bin;
}

// The key of every factory preset at every note from 24 to 72 against the file's
// strongest pitch once its sweep has settled: within 5 cents, or the tool says where
// something else rings louder than the body layer (a second layer or the rumble).
TEST(KitTool, TheKeyIsThePitchHeardOnceTheSweepHasSettled) {
    ScratchFolder folder;
    const auto kit = folder / "kit";
    std::string notes;
    for (int n = 24; n <= 72; ++n) {
        if (!notes.empty()) notes += ',';
        notes += std::to_string(n);
    }
    const ToolRun run = runOk({"--all-presets", kit.string(), "--set", "46=1", "--notes", notes,
                               "--mono", "--manifest", (kit / "kit.json").string()});
    const nlohmann::json json = nlohmann::json::parse(readText(kit / "kit.json"));
    ASSERT_EQ(json["files"].size(), 20u * 49u);
    int checked = 0;
    for (const nlohmann::json& f : json["files"]) {
        const std::string name = f["file"].get<std::string>();
        SCOPED_TRACE(name);
        const FactoryPreset& preset = presets()[f["number"].get<std::size_t>() - 1];
        // The body layer's sweep settles after one and a half of its pitch decays.
        const auto value = [&](unsigned base, unsigned offset) {
            return plain(base + offset, preset.values[base + offset]);
        };
        const unsigned a = layerBaseA;
        const unsigned body =
            f["pitch_hz"].get<double>() ==
                    value(a, pitchOffset) * std::pow(2.0, (f["note"].get<int>() - 36) / 12.0)
                ? a
                : static_cast<unsigned>(layerBaseB);
        const double settled =
            0.03 + (value(body, attackOffset) + 1.5 * value(body, pitchDecayOffset)) / 1000.0;
        const Samples s = readSamples(kit / name);
        const auto from = static_cast<std::size_t>(settled * s.rate);
        ASSERT_LT(from, s.left.size());
        const std::vector<double> part(
            s.left.begin() + static_cast<std::ptrdiff_t>(from),
            s.left.begin() + static_cast<std::ptrdiff_t>(std::min(s.left.size(), from + 24000)));
        // Every 8 samples averaged: 6 kHz is plenty for a kick's pitch.
        std::vector<double> reduced;
        for (std::size_t i = 0; i + 8 <= part.size(); i += 8) {
            reduced.push_back(std::accumulate(part.begin() + static_cast<std::ptrdiff_t>(i),
                                              part.begin() + static_cast<std::ptrdiff_t>(i + 8),
                                              0.0) /
                              8.0);
        }
        const double cents =
            1200.0 * std::log2(spectralPeak(reduced, s.rate / 8.0) / f["pitch_hz"].get<double>());
        if (std::abs(cents) <= 5.0) {
            ++checked;
            continue;
        }
        EXPECT_NE(run.err.find((kit / name).string() + ": its strongest pitch after the sweep is"),
                  std::string::npos)
            << cents << " cents off, and the tool says nothing";
    }
    // Most files have one clear body.
    EXPECT_GT(checked, 20 * 49 * 3 / 4);
}

// Every sample as a 32-bit integer (libsndfile scales every format so).
std::vector<int> integersOf(const std::filesystem::path& path, SF_INFO& info) {
    info = {};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (file == nullptr) {
        ADD_FAILURE() << "cannot read " << path << ": " << sf_strerror(nullptr);
        return {};
    }
    std::vector<int> samples(static_cast<std::size_t>(info.frames * info.channels));
    sf_readf_int(file, samples.data(), info.frames);
    sf_close(file);
    return samples;
}

// sox's reading of a file: its samples as raw 32-bit integers.
std::string soxRaw(const std::filesystem::path& path, const ScratchFolder& folder) {
    const auto raw = folder / (path.filename().string() + ".raw");
    const ToolRun run = test::runProgram(
        "/usr/bin/sox", {path.string(), "-t", "raw", "-e", "signed", "-b", "32", raw.string()});
    EXPECT_EQ(run.status, 0) << run.err;
    return test::readBytes(raw);
}

TEST(KitTool, FlacAndAiffFilesHoldTheWavsSamplesAndTheKitFollowsThem) {
    ScratchFolder folder;
    struct Case {
        const char* format;  // --format
        const char* name;    // the file's name: its extension chooses the kind
    };
    const Case cases[] = {
        {"s16", "k16.flac"},   {"s24", "k24.flac"},  {"flac", "kflac.flac"}, {"s16", "k16.aiff"},
        {"aiff", "kaiff.aif"}, {"f32", "kf32.aiff"}, {"s16", "k16.wav"},     {"s24", "kflac.wav"},
    };
    for (const Case& c : cases) {
        // 16-bit files dithered: the same dither in every kind of file.
        std::vector<std::string> args{"--preset", "3", "--length", "auto", "--format", c.format};
        if (std::string(c.format) == "s16") args.push_back("--dither");
        args.insert(args.end(), {"-o", (folder / c.name).string()});
        runOk(args);
    }
    runOk({"--preset", "3", "--length", "auto", "--format", "s24", "-o",
           (folder / "k24.wav").string()});
    runOk({"--preset", "3", "--length", "auto", "--format", "f32", "-o",
           (folder / "kf32.wav").string()});
    const std::pair<const char*, const char*> same[] = {
        {"k16.flac", "k16.wav"},   {"k16.aiff", "k16.wav"},  {"k24.flac", "k24.wav"},
        {"kflac.flac", "k24.wav"}, {"kaiff.aif", "k24.wav"}, {"kf32.aiff", "kf32.wav"},
    };
    for (const auto& [other, wav] : same) {
        SCOPED_TRACE(other);
        SF_INFO info{};
        SF_INFO wavInfo{};
        const std::vector<int> samples = integersOf(folder / other, info);
        EXPECT_GT(info.frames, 1000);
        EXPECT_EQ(info.samplerate, 48000);
        EXPECT_TRUE(samples == integersOf(folder / wav, wavInfo));
        EXPECT_TRUE(soxRaw(folder / other, folder) == soxRaw(folder / wav, folder));
    }
    // A kit in FLAC: the mappings and the manifest name the FLAC files.
    const auto kit = folder / "kit";
    runOk({"--preset", "3", "--velocities", "0.5,1", "--length", "0.2", "--format", "s24", "--sfz",
           "--dspreset", "--manifest", (kit / "kit.json").string(), "-o",
           (kit / "Kick.flac").string()});
    EXPECT_NE(readText(kit / "Kick.sfz").find("sample=Kick v050.flac"), std::string::npos);
    EXPECT_NE(readText(kit / "Kick.dspreset").find("path=\"Kick v100.flac\""), std::string::npos);
    const nlohmann::json json = nlohmann::json::parse(readText(kit / "kit.json"));
    EXPECT_EQ(json["type"], "flac");
    EXPECT_EQ(json["files"][1]["file"], "Kick v100.flac");
}

// Whether another process holds the lock on `folder` (taken and dropped at once if not).
bool folderIsLocked(const std::filesystem::path& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool locked = ::flock(fd, LOCK_EX | LOCK_NB) != 0;
    ::close(fd);
    return locked;
}

TEST(KitTool, ASecondRunIntoAFolderBeingWrittenIsRefusedAndAKilledRunLeavesNoLock) {
    ScratchFolder folder;
    const auto kit = folder / "kit";
    std::filesystem::create_directory(kit);
    const std::vector<std::string> args{"--all-presets", kit.string(),
                                        "--length",      "2",
                                        "--velocities",  "0.1,0.2,0.3,0.4,0.5,0.6,0.7,0.8,0.9,1",
                                        "--manifest",    (kit / "kit.json").string()};
    const int pid = test::startTool(args);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!folderIsLocked(kit) && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(folderIsLocked(kit)) << "the first run never locked the folder";
    const ToolRun second = runTool(args);
    EXPECT_EQ(second.status, 2);
    EXPECT_NE(second.err.find("another tarrabel-render is writing into " + kit.string()),
              std::string::npos)
        << second.err;
    ::kill(pid, SIGKILL);
    EXPECT_EQ(test::waitForSignal(pid), SIGKILL);
    EXPECT_FALSE(folderIsLocked(kit));
    const ToolRun after = runTool({"--all-presets", kit.string(), "--length", "0.1", "--manifest",
                                   (kit / "kit.json").string()});
    EXPECT_EQ(after.status, 0) << after.err;
    EXPECT_EQ(nlohmann::json::parse(readText(kit / "kit.json"))["files"].size(), 20u);
}

TEST(KitTool, TheSamplePackExampleRunsInAnEmptyFolder) {
    ScratchFolder folder;
    const ExampleSpec* pack = nullptr;
    for (const ExampleSpec& e : renderExamples()) {
        if (std::string(e.what).rfind("A sample pack", 0) == 0) pack = &e;
    }
    ASSERT_NE(pack, nullptr);
    std::vector<std::string> args{"--module", TARRABEL_BUNDLE};
    std::istringstream words(std::string(pack->command).substr(std::string(toolName).size()));
    for (std::string word; words >> word;) args.push_back(word);
    const ToolRun run = test::runToolIn(folder.path(), args);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(folder.entries(), (std::vector<std::string>{"pack", "pack.json"}));
    EXPECT_TRUE(std::filesystem::exists(folder / "pack" / "Kick.sfz"));
}

TEST(KitTool, NamesWindowsCannotHoldAreWarnedAbout) {
    ScratchFolder folder;
    const ToolRun run = runOk({"--length", "0.1", "--velocities", "0.5,1", "--name-pattern",
                               "{name}: {velocity}", "-o", (folder / "Kick.wav").string()});
    EXPECT_NE(run.err.find("warning: -o " + (folder / "Kick: 050.wav").string() +
                           ": Windows refuses ':' in a file name (and 1 more names), so the "
                           "files cannot be unpacked on Windows"),
              std::string::npos)
        << run.err;
    EXPECT_EQ(folder.entries(), (std::vector<std::string>{"Kick: 050.wav", "Kick: 100.wav"}));
}

TEST(KitTool, VersionPrintsTheToolAndItsVersion) {
    const ToolRun run = runOk({"--version"});
    EXPECT_TRUE(std::regex_match(run.out, std::regex("tarrabel-render [0-9]+\\.[0-9]+\\.[0-9]+\n")))
        << run.out;
}

}  // namespace
}  // namespace tarrabel
