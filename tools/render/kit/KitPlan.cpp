#include "kit/KitPlan.h"

#include <map>

#include "Core/FactoryPresets.h"
#include "render/Schedule.h"

namespace tarrabel {
namespace {

struct Sound {
    std::filesystem::path folder;
    std::string extension;
    std::string name;    // {name}
    std::string preset;  // {preset}
    std::optional<int> factoryPreset;
};

// The hits' one velocity or note, when they share it.
template <typename Value, typename Get>
std::optional<Value> shared(const std::vector<Hit>& hits, Get get) {
    if (hits.empty()) return std::nullopt;
    for (const Hit& h : hits) {
        if (get(h) != get(hits.front())) return std::nullopt;
    }
    return get(hits.front());
}

// A factory preset's title: its name without the number and blanks before it.
std::string presetTitle(const std::string& name) {
    const std::size_t digits = name.find_first_not_of("0123456789");
    if (digits == 0 || digits == std::string::npos) return name;
    const std::size_t title = name.find_first_not_of(' ', digits);
    return title == std::string::npos || title == digits ? name : name.substr(title);
}

// A file's starting sound as the processor gets it: the factory preset's or the user's,
// then the settings the state carries.
SoundValues soundOf(const RenderJob& job, std::optional<int> factoryPreset,
                    const SoundValues& userSound) {
    SoundValues sound =
        factoryPreset ? presets()[static_cast<std::size_t>(*factoryPreset)].values : userSound;
    for (const ParamSetting& s : job.settings) {
        if (carriedByState(s.index)) sound[s.index] = s.value;
    }
    return sound;
}

}  // namespace

std::vector<FileJob> planFiles(const RenderJob& job, const std::string& soundName,
                               const SoundValues& userSound, std::string& error) {
    std::vector<Sound> sounds;
    if (!job.output.empty()) {
        const std::optional<int> preset =
            job.preset ? std::optional<int>(*job.preset - 1) : std::nullopt;
        sounds.push_back({job.output.parent_path(), job.output.extension().string(),
                          job.output.stem().string(), preset ? presetTitle(soundName) : soundName,
                          preset});
    }
    if (!job.allPresetsFolder.empty()) {
        for (int k = 0; k < factoryPresetCount; ++k) {
            // "01  Warehouse 909" is named "01 Warehouse 909": no double blank.
            const std::string title = presetTitle(presets()[static_cast<std::size_t>(k)].name);
            std::string name = std::to_string(k + 1);
            if (name.size() < 2) name.insert(name.begin(), '0');
            name.append(" ").append(title);
            sounds.push_back({job.allPresetsFolder, fileExtension(job.fileType), name, title, k});
        }
    }
    const bool severalNotes = !job.kit.notes.empty();
    const bool severalVelocities = !job.velocities.empty();
    const bool plain = job.kit.namePattern.empty() && !severalNotes && !severalVelocities;
    const std::string pattern = job.kit.namePattern.empty()
                                    ? defaultNamePattern(severalNotes, severalVelocities)
                                    : job.kit.namePattern;
    const std::vector<std::optional<int>> notes =
        severalNotes ? std::vector<std::optional<int>>(job.kit.notes.begin(), job.kit.notes.end())
                     : std::vector<std::optional<int>>{std::nullopt};
    const std::vector<std::optional<double>> velocities =
        severalVelocities
            ? std::vector<std::optional<double>>(job.velocities.begin(), job.velocities.end())
            : std::vector<std::optional<double>>{std::nullopt};
    const auto sharedNote = shared<int>(job.hits, [](const Hit& h) { return h.note; });
    const auto sharedVelocity =
        shared<double>(job.hits, [](const Hit& h) { return static_cast<double>(h.velocity); });
    const int count = static_cast<int>(sounds.size() * notes.size() * velocities.size());

    std::vector<FileJob> files;
    std::map<std::filesystem::path, std::size_t> named;
    for (std::size_t s = 0; s < sounds.size(); ++s) {
        const Sound& sound = sounds[s];
        for (const std::optional<int>& note : notes) {
            for (const std::optional<double>& velocity : velocities) {
                FileJob file;
                file.factoryPreset = sound.factoryPreset;
                file.velocity = velocity;
                file.note = note;
                file.group = static_cast<int>(s);
                file.fields.name = sound.name;
                file.fields.preset = sound.preset;
                if (sound.factoryPreset) file.fields.number = *sound.factoryPreset + 1;
                file.fields.velocity = velocity ? velocity : sharedVelocity;
                file.fields.note = note ? note : sharedNote;
                if (file.fields.note) {
                    file.key =
                        kickKey(soundOf(job, sound.factoryPreset, userSound), *file.fields.note);
                    if (file.key) file.fields.key = file.key->name;
                }
                file.fields.index = static_cast<int>(files.size()) + 1;
                file.fields.count = count;
                // -o alone keeps the name as given, standard output included.
                const std::string stem = expandNamePattern(pattern, file.fields);
                if (stem.empty() && !(plain && !job.output.empty())) {
                    error = "--name-pattern " + pattern + " gives file " +
                            std::to_string(file.fields.index) + " no name";
                    return {};
                }
                file.output = plain && !job.output.empty() && s == 0
                                  ? job.output
                                  : sound.folder / (stem + sound.extension);
                const auto [at, added] = named.emplace(file.output, files.size());
                if (!added) {
                    error = "--name-pattern " + pattern + " gives two files one name, " +
                            file.output.filename().string() + ": add {velocity}, {note} or {index}";
                    return {};
                }
                files.push_back(std::move(file));
            }
        }
    }
    return files;
}

std::filesystem::path soundFile(const FileJob& first, const std::string& extension) {
    return first.output.parent_path() / (expandNamePattern("{name}", first.fields) + extension);
}

}  // namespace tarrabel
