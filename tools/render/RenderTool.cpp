#include "RenderTool.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <map>
#include <optional>
#include <system_error>
#include <vector>

#include "Core/FactoryPresets.h"
#include "Core/Parameters.h"
#include "Module.h"
#include "ProjectVersion.h"
#include "UserPresets/PresetFiles.h"
#include "UserPresets/PresetFolder.h"
#include "kit/KickKey.h"
#include "kit/KitFiles.h"
#include "kit/KitPlan.h"
#include "kit/PortableNames.h"
#include "loudness/Levels.h"
#include "options/RenderOptions.h"
#include "output/FolderLock.h"
#include "output/OutputChecks.h"
#include "render/ModuleBackend.h"
#include "render/ModulePath.h"
#include "render/Render.h"
#include "render/Schedule.h"

namespace tarrabel {
namespace {

// The most memory the renders of a run are kept in before they are written; renders past
// it are made again when written.
constexpr std::size_t maxKeptBytes = std::size_t{512} << 20;
// How far a file's strongest pitch may lie from the key given before the tool says so.
constexpr double keyCheckCents = 5.0;

std::string displayName(const std::filesystem::path& output) {
    return toStandardOutput(output) ? std::string("standard output") : output.string();
}

// "kick.wav: 0.812 s, peak -3.02 dBFS" (", -14.00 LUFS" with `showLoudness`)
std::string fileLine(const std::filesystem::path& output, const WrittenFile& written, int rate,
                     bool showLoudness) {
    char line[64];
    const double seconds = static_cast<double>(written.frames) / rate;
    if (written.peak > 0.0) {
        std::snprintf(line, sizeof line, ": %.3f s, peak %.2f dBFS", seconds,
                      20.0 * std::log10(written.peak));
        if (showLoudness && written.loudness) {
            const std::size_t used = std::strlen(line);
            std::snprintf(line + used, sizeof line - used, ", %.2f LUFS", *written.loudness);
        }
    } else {
        std::snprintf(line, sizeof line, ": %.3f s, silent", seconds);
    }
    return displayName(output) + line;
}

class ToolRun {
public:
    ToolRun(const RenderJob& job, std::ostream& report)
        : job(job),
          report(report),
          presetTarget(job.savePreset.empty() ? job.savePreset : presetSavePath(job.savePreset)),
          bundle(job.module.empty() ? defaultModulePath(executablePath(), systemModuleFolders())
                                    : std::filesystem::absolute(job.module)) {}

    bool run(std::string& error) {
        if (bundle.empty()) {
            error = "no Tarrabel.vst3 installed with the tool (looked for";
            for (const auto& place : moduleCandidates(executablePath(), systemModuleFolders())) {
                error += ' ';
                error += place.string();
            }
            error += "); give --module PATH";
            return false;
        }
        if (!readPresetFile(error)) {
            return false;
        }
        const std::vector<FileJob> files =
            planFiles(job, soundName(), fileSound.value_or(defaultSound()), error);
        if (!error.empty() || !checkNames(files, error) || !checkOutputs(files, error)) {
            return false;
        }
        module = loadModule(bundle, error);
        if (!module || !probe(files, error)) {
            return false;
        }
        // With -o the preset is written just before the first render is put in place,
        // so a failed save leaves no render behind either.
        const CommitStep savePreset = [&](std::string& failure) {
            std::string message;
            if (!makeUserPresetFolder(message) || !writePresetFile(presetTarget, saved, message)) {
                failure = "--save-preset " + presetTarget.string() + ": " + message;
                return false;
            }
            reportLine(presetTarget.string() + ": preset '" + shortened(saved.name) + "'");
            return true;
        };
        if (files.empty()) {
            return job.savePreset.empty() || savePreset(error);
        }
        return renderAll(files, job.savePreset.empty() ? CommitStep{} : savePreset, error);
    }

private:
    bool readPresetFile(std::string& error) {
        if (job.presetFile.empty()) {
            return true;
        }
        UserPreset preset;
        std::string message;
        if (!tarrabel::readPresetFile(job.presetFile, preset, message)) {
            error = "--preset-file " + job.presetFile.string() + ": " + message;
            return false;
        }
        fileSound = preset.values;
        fileSoundName = preset.name;
        return true;
    }

    // The first file's sound, or the one to save (refused here if its name is), and the
    // processor's tail.
    bool probe(const std::vector<FileJob>& files, std::string& error) {
        const auto renderer = backend(
            files.empty()
                ? FileJob{{}, startPreset(), std::nullopt, std::nullopt, 0, {}, std::nullopt}
                : files.front(),
            error);
        if (!renderer) {
            return false;
        }
        tail = renderer->tailSamples();
        saved = {job.presetName, renderer->sound()};
        std::vector<std::uint8_t> bytes;
        std::string message;
        if (!job.savePreset.empty() && !encodePreset(saved, bytes, message)) {
            error = "--name '" + shortened(job.presetName) + "': " + message;
            return false;
        }
        return true;
    }

    // The user preset folder, made as the editor makes it when a preset is saved into it.
    bool isInMissingUserFolder() const {
        std::filesystem::path folder;
        std::string ignored;
        std::error_code failure;
        const auto parent =
            std::filesystem::absolute(presetTarget).lexically_normal().parent_path();
        return userPresetFolder(folder, ignored) && parent == folder.lexically_normal() &&
               !std::filesystem::exists(parent, failure);
    }

    bool makeUserPresetFolder(std::string& error) const {
        std::filesystem::path folder;
        return !isInMissingUserFolder() || createUserPresetFolder(folder, error);
    }

    // Whether the run writes a kit: several files or the files that describe them.
    bool writesKit() const {
        return !job.allPresetsFolder.empty() || !job.kit.notes.empty() || !job.velocities.empty() ||
               job.kit.sfz || job.kit.dspreset || !job.kit.manifest.empty();
    }

    // A kit's folders (--all-presets', and -o's and the manifest's for a kit), made once the
    // run is planned, so a refused run leaves nothing. A single -o file needs its folder.
    bool makeKitFolders(std::string& error) const {
        if (!writesKit()) return true;
        std::vector<std::pair<std::string, std::filesystem::path>> folders;
        if (!job.allPresetsFolder.empty())
            folders.push_back({"--all-presets", job.allPresetsFolder});
        if (!job.output.empty()) folders.push_back({"-o", job.output.parent_path()});
        if (!job.kit.manifest.empty())
            folders.push_back({"--manifest", job.kit.manifest.parent_path()});
        for (const auto& [option, folder] : folders) {
            if (folder.empty()) continue;
            std::error_code failure;
            std::filesystem::create_directories(folder, failure);
            if (failure) {
                error = option + " " + folder.string() +
                        ": cannot make the folder: " + failure.message();
                return false;
            }
        }
        return true;
    }

    // One file of the run as planned before anything is written: its render kept in
    // memory where the budget allows (otherwise rendered again when written), what the
    // pass over it found and the gain it is written with.
    struct Planned {
        FileJob file;
        RenderSpec spec;
        std::optional<Take> take;
        RenderMeasure measure;
        double gain = 1.0;
        bool streamed = false;  // written as it renders, unplanned (-o - at a fixed length)
    };

    // Each folder a kit writes into, locked until the run ends: those that exist before
    // the run is planned, so a second run is refused at once, the others once made.
    bool lockKitFolders(const std::vector<FileJob>& files, bool existingOnly, std::string& error) {
        if (!writesKit()) return true;
        std::vector<std::filesystem::path> folders;
        folders.reserve(files.size() + 1);
        for (const FileJob& file : files) folders.push_back(file.output.parent_path());
        if (!job.kit.manifest.empty()) folders.push_back(job.kit.manifest.parent_path());
        for (const std::filesystem::path& given : folders) {
            std::error_code failure;
            const std::filesystem::path folder = std::filesystem::weakly_canonical(
                std::filesystem::absolute(given.empty() ? "." : given), failure);
            if (failure || (existingOnly && !std::filesystem::is_directory(folder, failure)) ||
                std::find(locked.begin(), locked.end(), folder) != locked.end()) {
                continue;
            }
            locks.emplace_back();
            if (!locks.back().take(folder, error)) return false;
            locked.push_back(folder);
        }
        return true;
    }

    // The whole run is planned first (every render made, measured, levelled and checked,
    // the space it needs known), so a run that is refused writes nothing; then the files
    // are written in order, the first one running `beforeFirstCommit` before it is put in
    // place. A failure while writing says which files were written before it.
    bool renderAll(const std::vector<FileJob>& files, const CommitStep& beforeFirstCommit,
                   std::string& error) {
        if (!lockKitFolders(files, true, error)) return false;
        std::vector<Planned> plan;
        std::vector<bool> tracksKeys;
        std::vector<std::string> untracked;
        std::size_t keptBytes = 0;
        for (std::size_t begin = 0; begin < files.size();) {
            std::size_t end = begin;
            while (end < files.size() && files[end].group == files[begin].group) ++end;
            const std::size_t first = plan.size();
            bool tracks = false;
            if (!probeSound(files[begin], tracks, error)) return false;
            tracksKeys.push_back(tracks);
            if (!tracks && !job.kit.notes.empty()) untracked.push_back(files[begin].fields.name);
            for (std::size_t k = begin; k < end; ++k) {
                plan.push_back({});
                if (!planFile(files[k], plan.back(), keptBytes, error)) return false;
            }
            begin = end;
            if (!levelSound(plan, first, error)) return false;
        }
        if (!checkSpace(plan, error) || !makeKitFolders(error) ||
            !lockKitFolders(files, false, error)) {
            return false;
        }
        warnIdenticalNotes(untracked, tracksKeys.size());
        std::vector<KitEntry> written;
        std::vector<std::filesystem::path> made;
        std::vector<std::string> overFullScale;
        for (Planned& p : plan) {
            KitEntry entry;
            if (!writePlanned(p, entry, error, made.empty() ? beforeFirstCommit : CommitStep{})) {
                return failedAfter(made, error);
            }
            const bool floats = job.format == SampleFormat::f32 || job.format == SampleFormat::f64;
            if (floats && entry.peak > 1.0) overFullScale.push_back(displayName(p.file.output));
            p.take.reset();
            made.push_back(entry.file);
            written.push_back(std::move(entry));
        }
        warnOverFullScale(overFullScale, written);
        return job.kit.manifest.empty() && !job.kit.sfz && !job.kit.dspreset
                   ? true
                   : writeKitFiles(job, files, written, tracksKeys, report, made, error) ||
                         failedAfter(made, error);
    }

    static bool failedAfter(const std::vector<std::filesystem::path>& made, std::string& error) {
        if (!made.empty()) {
            error += "; written before it: " + std::to_string(made.size()) +
                     (made.size() == 1 ? " file, " : " files, ") + made.front().string() +
                     (made.size() == 1 ? "" : " to " + made.back().string());
        }
        return false;
    }

    // Whether the sound follows the keys (MIDI tuning on).
    bool probeSound(const FileJob& first, bool& tracks, std::string& error) const {
        const auto renderer = backend(first, error);
        if (!renderer) return false;
        tracks = renderer->sound()[midiTuningIndex] >= 0.5;
        return true;
    }

    // Renders one file into memory (or, past the budget, only measures it) and refuses a
    // silent one.
    bool planFile(const FileJob& file, Planned& p, std::size_t& keptBytes,
                  std::string& error) const {
        p.file = file;
        p.spec = fileSpec(file);
        if (static_cast<double>(p.spec.frames) * job.channels * bytesPerSample(job.format) >
            maxWavDataBytes) {
            error = displayName(file.output) + ": the render would not fit in a WAV file";
            return false;
        }
        if (toStandardOutput(file.output) && job.length && !levelTarget().any()) {
            p.streamed = true;
            return true;
        }
        Take take;
        if (!renderTake(p.spec, sourceMaker(file), take, error)) return false;
        p.measure = take.measure;
        if (p.measure.peak == 0.0) {
            error = displayName(file.output) +
                    ": the render is silent (every sample is zero): " + p.spec.silenceReason;
            return false;
        }
        const std::size_t bytes = take.left.size() * 2 * sizeof(double);
        if (keptBytes + bytes <= maxKeptBytes) {
            keptBytes += bytes;
            p.take = std::move(take);
        }
        p.spec.known = p.measure;
        checkKey(p);
        return true;
    }

    // The key comes from the sound's values; where the file's strongest pitch after the
    // sweep is not the body layer's, something else rings louder there, and the tool says so.
    void checkKey(const Planned& p) const {
        // One hit at the start and nothing changed on the way: the file is the kick alone.
        const bool kickAlone =
            job.hits.size() == 1 && job.hits.front().time == 0.0 && job.points.empty();
        // Said only where the key is shown: in the names or the manifest.
        const bool shown =
            job.kit.namePattern.find("{key}") != std::string::npos || !job.kit.manifest.empty();
        if (!p.take || !p.file.key || !kickAlone || !shown) return;
        const std::optional<double> heard =
            strongestPitch(p.take->left, job.rate, p.file.key->settledSeconds);
        if (!heard) return;
        const double cents = 1200.0 * std::log2(*heard / p.file.key->hz);
        if (std::abs(cents) <= keyCheckCents) return;
        char figures[256];
        std::snprintf(figures, sizeof figures,
                      ": its strongest pitch after the sweep is %.2f Hz (%s), not the body "
                      "layer's %.2f Hz (the other layer or the rumble rings there); the key "
                      "given is the body layer's, %s",
                      *heard, keyName(69.0 + 12.0 * std::log2(*heard / 440.0)).c_str(),
                      p.file.key->hz, p.file.key->name.c_str());
        std::cerr << "tarrabel-render: warning: " << displayName(p.file.output) << figures << '\n';
    }

    // The gains of the sound whose files are plan[first] on: one for all of them, or
    // with --normalize-each one per file.
    bool levelSound(std::vector<Planned>& plan, std::size_t first, std::string& error) const {
        const LevelTarget level = levelTarget();
        if (!level.any()) return true;
        const auto solve = [&](std::size_t from, std::size_t to, const std::string& what) {
            std::vector<RenderMeasure> measures;
            for (std::size_t k = from; k < to; ++k) measures.push_back(plan[k].measure);
            const LoudnessAt loudnessAt = [&, from](std::size_t index, double gain) {
                return loudnessOf(plan[from + index], gain);
            };
            double gain = 1.0;
            if (!levelGain(level, job.format, measures, what, gain, error, loudnessAt)) {
                return false;
            }
            for (std::size_t k = from; k < to; ++k) plan[k].gain = gain;
            return true;
        };
        if (job.kit.normalizeEach || plan.size() - first < 2) {
            for (std::size_t k = first; k < plan.size(); ++k) {
                if (!solve(k, k + 1, displayName(plan[k].file.output))) return false;
            }
            return true;
        }
        return solve(first, plan.size(), "the files of " + plan[first].file.fields.name);
    }

    // A planned file's loudness at `gain`: from its kept render, or from rendering it again.
    std::optional<double> loudnessOf(const Planned& p, double gain) const {
        if (p.take) return takeLoudness(*p.take, p.spec.format, gain);
        RenderSpec scaled = p.spec;
        scaled.gain = gain;
        RenderMeasure measured;
        std::string ignored;
        if (!measureRender(scaled, sourceMaker(p.file), measured, ignored)) return std::nullopt;
        return measured.loudness;
    }

    // Whether every folder has room for the files planned into it, where the system says.
    bool checkSpace(const std::vector<Planned>& plan, std::string& error) const {
        std::map<std::filesystem::path, std::uintmax_t> needs;
        for (const Planned& p : plan) {
            if (toStandardOutput(p.file.output)) continue;
            const auto frames =
                static_cast<std::uintmax_t>(p.streamed ? p.spec.frames : p.measure.frames);
            const std::filesystem::path folder = p.file.output.parent_path();
            needs[folder.empty() ? std::filesystem::path(".") : folder] +=
                frames * static_cast<std::uintmax_t>(job.channels * bytesPerSample(job.format)) +
                4096;
        }
        for (const auto& [folder, bytes] : needs) {
            std::error_code failure;
            std::filesystem::path existing = std::filesystem::absolute(folder, failure);
            while (!std::filesystem::exists(existing, failure) && existing.has_relative_path()) {
                existing = existing.parent_path();
            }
            const std::filesystem::space_info space = std::filesystem::space(existing, failure);
            if (failure || space.available >= bytes) continue;
            char figures[96];
            std::snprintf(figures, sizeof figures, "%.1f MB, and it has %.1f MB free",
                          static_cast<double>(bytes) / 1e6,
                          static_cast<double>(space.available) / 1e6);
            error = "not enough space in " + folder.string() + ": the run writes " + figures;
            return false;
        }
        return true;
    }

    bool writePlanned(const Planned& p, KitEntry& entry, std::string& error,
                      const CommitStep& beforeCommit) {
        WrittenFile written;
        RenderSpec spec = p.spec;
        if (!p.streamed) spec.gain = p.gain;
        const bool ok =
            p.take ? writeTake(spec, *p.take, p.gain, p.file.output, written, error, beforeCommit)
                   : renderToFile(spec, sourceMaker(p.file), p.file.output, written, error,
                                  beforeCommit);
        if (!ok) return false;
        reportLine(fileLine(p.file.output, written, job.rate, job.kit.loudness.has_value()));
        const FileJob& file = p.file;
        entry.file = file.output;
        entry.preset = file.fields.preset.empty() ? file.fields.name : file.fields.preset;
        entry.presetNumber = file.fields.number;
        entry.group = file.group;
        entry.velocity = file.velocity.value_or(job.hits.front().velocity);
        entry.note = file.note.value_or(job.hits.front().note);
        if (file.key) {
            entry.pitchHz = file.key->hz;
            entry.key = file.key->name;
        }
        entry.frames = written.frames;
        entry.seconds = static_cast<double>(written.frames) / job.rate;
        entry.peak = written.peak;
        entry.truePeak = written.truePeak;
        entry.loudness = written.loudness;
        return true;
    }

    // Float files keep what is over full scale, but a player or a conversion clips it.
    static void warnOverFullScale(const std::vector<std::string>& names,
                                  const std::vector<KitEntry>& written) {
        if (names.empty()) return;
        double most = 0.0;
        for (const KitEntry& e : written) most = std::max(most, e.peak);
        std::cerr << "tarrabel-render: warning: " << names.front()
                  << (names.size() == 1
                          ? std::string(" peaks")
                          : " and " + std::to_string(names.size() - 1) + " more files peak")
                  << " above 0 dBFS (up to " << decibelText(most)
                  << " dBFS), which a player or a conversion to integers clips\n";
    }

    void warnIdenticalNotes(const std::vector<std::string>& untracked, std::size_t sounds) const {
        if (untracked.empty()) return;
        std::string notes;
        for (const int n : job.kit.notes) {
            if (!notes.empty()) notes += ',';
            notes += std::to_string(n);
        }
        std::string which = "the sound";
        if (sounds > 1 && untracked.size() == sounds) {
            which = "every sound";
        } else if (sounds > 1) {
            which = std::to_string(untracked.size());
            which.append(" of the ").append(std::to_string(sounds)).append(" sounds (");
            which.append(untracked.front()).append(untracked.size() > 1 ? ", ...)" : ")");
        }
        std::cerr << "tarrabel-render: MIDI tuning is off in " << which << ", so --notes " << notes
                  << " give identical files (--set 46=1 turns it on)\n";
    }

    LevelTarget levelTarget() const {
        return {job.normalizeDb, job.kit.loudness, job.kit.truePeak};
    }

    std::optional<int> startPreset() const {
        return job.preset ? std::optional<int>(*job.preset - 1) : std::nullopt;
    }

    // The name of the sound of -o: its factory or user preset's.
    std::string soundName() const {
        if (job.preset) return presets()[static_cast<std::size_t>(*job.preset - 1)].name;
        return fileSoundName;
    }

    // Every file the run writes, in order, with the option that names it.
    struct Target {
        std::string option;
        std::filesystem::path path;
        OutputKind kind;
    };
    std::vector<Target> targets(const std::vector<FileJob>& files) const {
        const std::vector<std::filesystem::path> described = kitFileTargets(job, files);
        std::vector<Target> all;
        all.reserve(files.size() + described.size() + 1);
        const std::string fileOption = job.output.empty() ? "--all-presets" : "-o";
        for (const FileJob& file : files) {
            all.push_back({fileOption, file.output, OutputKind::audio});
        }
        for (std::size_t k = 0; k < described.size(); ++k) {
            // The manifest comes last.
            if (!job.kit.manifest.empty() && k + 1 == described.size()) {
                all.push_back({"--manifest", described[k], OutputKind::manifest});
            } else if (described[k].extension() == ".sfz") {
                all.push_back({"--sfz", described[k], OutputKind::sfz});
            } else {
                all.push_back({"--dspreset", described[k], OutputKind::dspreset});
            }
        }
        if (!presetTarget.empty()) {
            all.push_back({"--save-preset", presetTarget, OutputKind::preset});
        }
        return all;
    }

    // Names Windows cannot hold: refused there and with --portable-names, otherwise a
    // warning, since a pack with them cannot be unpacked on Windows.
    bool checkNames(const std::vector<FileJob>& files, std::string& error) const {
        std::vector<std::string> unportable;
        std::string firstReason;
        for (const Target& target : targets(files)) {
            if (toStandardOutput(target.path)) continue;
            const std::string reason = unportableReason(target.path.filename().string());
            if (reason.empty()) continue;
            if (firstReason.empty()) firstReason = reason;
            unportable.push_back(target.option + " " + target.path.string());
        }
        if (unportable.empty()) return true;
#ifdef _WIN32
        constexpr bool refuse = true;
#else
        const bool refuse = job.kit.portableNames;
#endif
        if (refuse) {
            error = unportable.front() + ": " + firstReason;
            return false;
        }
        std::cerr << "tarrabel-render: warning: " << unportable.front() << ": " << firstReason
                  << (unportable.size() > 1
                          ? " (and " + std::to_string(unportable.size() - 1) + " more names)"
                          : std::string())
                  << ", so the files cannot be unpacked on Windows (--portable-names refuses "
                     "such names)\n";
        return true;
    }

    // Two outputs of one run never share a file, whichever options name them: their places
    // once links and "." and ".." are resolved, each found once.
    static std::string sharedTargetProblem(const std::vector<Target>& all) {
        std::map<std::filesystem::path, std::size_t> places;
        for (std::size_t j = 0; j < all.size(); ++j) {
            if (toStandardOutput(all[j].path)) continue;
            std::error_code failure;
            const std::filesystem::path place =
                std::filesystem::weakly_canonical(std::filesystem::absolute(all[j].path), failure);
            if (failure) continue;
            const auto [at, added] = places.emplace(place, j);
            if (added) continue;
            const Target& first = all[at->second];
            if (first.kind == OutputKind::audio && all[j].kind == OutputKind::preset) {
                return "-o and --save-preset name the same file";
            }
            if (first.kind == OutputKind::audio) {
                return all[j].option + " " + all[j].path.string() + " names a WAV file of the run";
            }
            return first.option + " and " + all[j].option + " name the same file, " +
                   all[j].path.string();
        }
        return {};
    }

    bool checkOutputs(const std::vector<FileJob>& files, std::string& error) const {
        std::vector<RunInput> inputs;
        if (!job.presetFile.empty()) {
            inputs.push_back({job.presetFile, "the preset file given to --preset-file"});
        }
        if (!job.kit.midiFile.empty()) {
            inputs.push_back({job.kit.midiFile, "the MIDI file given to --midi"});
        }
        std::error_code ignored;
        inputs.push_back(
            {std::filesystem::is_directory(bundle, ignored) ? bundleBinary(bundle) : bundle,
             "the plug-in module's binary"});
        error = kitFilesProblem(job, files);
        if (!error.empty()) return false;
        const std::vector<Target> all = targets(files);
        error = sharedTargetProblem(all);
        if (!error.empty()) return false;
        const Replaces replaces = job.force ? Replaces::anyFile : Replaces::madeFiles;
        if (!job.savePreset.empty()) {
            // A name given without extension may be a folder's, which is no preset.
            error = outputProblem("--save-preset", job.savePreset, inputs);
            if (!error.empty()) return false;
        }
        for (const Target& target : all) {
            error = outputProblem(target.option, target.path, inputs, replaces, target.kind);
            if (!error.empty()) return false;
        }
        if (!job.savePreset.empty()) {
            const auto folder = presetTarget.parent_path();
            std::error_code failure;
            if (!folder.empty() && !std::filesystem::is_directory(folder, failure) &&
                !isInMissingUserFolder()) {
                error = "--save-preset " + presetTarget.string() + ": the folder " +
                        folder.string() + " does not exist";
                return false;
            }
        }
        return true;
    }

    std::unique_ptr<ModuleBackend> backend(const FileJob& file, std::string& error) const {
        ModuleSetup setup;
        setup.rate = job.rate;
        setup.block = job.block;
        setup.format = job.format;
        setup.sound.factoryPreset = file.factoryPreset;
        setup.sound.base = fileSound.value_or(defaultSound());
        setup.sound.settings = job.settings;
        return ModuleBackend::create(module, setup, error);
    }

    // The job as one file plays it: every hit at its velocity and note, if it has them.
    RenderJob playedBy(const FileJob& file) const {
        RenderJob played = job;
        for (Hit& h : played.hits) {
            if (file.velocity) h.velocity = static_cast<float>(*file.velocity);
            if (file.note) h.note = *file.note;
        }
        return played;
    }

    RenderSpec fileSpec(const FileJob& file) const {
        const RenderJob played = playedBy(file);
        RenderSpec spec;
        spec.format = {job.rate, job.format, job.channels, job.dither, job.fileType};
        spec.block = job.block;
        spec.level = levelTarget();
        spec.tags.rootNote = file.key ? std::optional<int>(file.key->unityNote) : file.fields.note;
        spec.tags.pitchFraction = file.key ? file.key->pitchFraction : 0;
        spec.tags.title = file.fields.preset;
        spec.tags.software = std::string(toolName) + " " + versionString;
        if (file.key) {
            char hz[32];
            std::snprintf(hz, sizeof hz, ", %.2f Hz", file.key->hz);
            spec.tags.key = file.key->name + hz;
        }
        spec.silenceReason =
            "nothing of the sound reaches the output (see the levels in --list-params)";
        if (job.length) {
            spec.frames = framesIn(*job.length, job.rate);
        } else {
            const std::int64_t last = lastSoundingSample(played);
            spec.frames = last + tail;
            spec.quietFrom = last;
        }
        return spec;
    }

    SourceMaker sourceMaker(const FileJob& file) const {
        const RenderSpec spec = fileSpec(file);
        const std::vector<ScheduledEvent> events = schedule(playedBy(file), spec.frames);
        return [this, file, events](std::string& failure) -> SampleSource {
            std::shared_ptr<ModuleBackend> renderer = backend(file, failure);
            if (!renderer) return {};
            renderer->queue(events);
            return [renderer](std::size_t frames, double* left, double* right, std::string& e) {
                return renderer->render(frames, left, right, e);
            };
        };
    }

    // Each thing written gets a line; the first is preceded by the bundle that made it.
    void reportLine(const std::string& line) {
        if (!moduleReported) {
            report << "plug-in: " << bundle.lexically_normal().string() << '\n';
            moduleReported = true;
        }
        report << line << '\n';
        report.flush();
    }

    const RenderJob& job;
    std::ostream& report;
    const std::filesystem::path presetTarget;
    const std::filesystem::path bundle;
    std::shared_ptr<Module> module;
    std::optional<SoundValues> fileSound;
    std::string fileSoundName;  // the user preset's stored name
    UserPreset saved;
    std::int64_t tail = 0;
    bool moduleReported = false;
    std::vector<FolderLock> locks;
    std::vector<std::filesystem::path> locked;  // the folders `locks` hold
};

}  // namespace

bool runRenderJob(const RenderJob& job, std::ostream& report, std::string& error) {
    return ToolRun(job, report).run(error);
}

}  // namespace tarrabel
