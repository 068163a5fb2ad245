/*
 * Stores the options, the examples and the manual's prose as compile-time arrays private to this
 * translation unit and hands them out as spans. The arrays have static storage, so the spans,
 * views and entry pointers given out stay valid for the whole run and nobody frees them. longName
 * cuts the long spelling out of an entry, findOption compares that spelling with the wanted name,
 * and helpWithDefault joins an entry's help to its default. Nothing is changed after compilation,
 * so the functions can be called in any order. Ranges, indices and option names inside the prose
 * are plain literals, to be kept in step by hand.
 */
#include "options/RenderOptions.h"

#include <algorithm>
#include <iterator>

namespace tarrabel {
namespace {

// The group headings are named constants so that the entries of a group share one spelling: a
// mistyped constant fails to compile, while a mistyped literal would quietly become a heading of
// its own. The value is the text of the heading itself, so changing it here renames the group for
// all its entries.
constexpr const char* listings = "Listings";
constexpr const char* sound = "Sound";
constexpr const char* playing = "Playing";
// Holds the options on the form, naming and replacing of what is written. The manual's FILES
// section is something else and has its text in filesText.
constexpr const char* files = "Files";
// Covers saving a preset; the options that start a render from one are listed under Sound.
constexpr const char* presets = "Presets";
constexpr const char* other = "Other";

// Entries are filled by position: names, value name, kind, group, help, default. Five of the six
// fields are plain strings, so two swapped strings still compile. A help text is several adjacent
// literals joined by the compiler, so each piece needs its own space at the seam, and a lost comma
// would join the help to the default and leave defaultText null. Write "" for no default, since
// helpWithDefault reads the first character without a null check. Entries of one group stand
// together, flags have an empty value name, and names hold no blank after the comma, because
// longName would keep it.
constexpr OptionSpec options[] = {
    {"--list-params", "", OptionKind::flag, listings,
     "List the parameters (index, name, unit, range, default as shown and as the normalized "
     "value --set takes) and exit.",
     ""},
    {"--list-presets", "", OptionKind::flag, listings,
     "List the factory presets with their --preset numbers, then your user presets with the "
     "name stored in each and the path --preset-file takes; a damaged one is marked so, and "
     "exit.",
     ""},
    {"--preset", "N", OptionKind::value, sound,
     "Start from factory preset N, 1 to 20 (see --list-presets).", ""},
    {"--preset-file", "PATH", OptionKind::value, sound, "Start from a user preset file.", ""},
    {"--set", "INDEX=VALUE", OptionKind::repeatable, sound,
     "Give parameter INDEX (0 to 50, see --list-params) the normalized value VALUE (0 to 1) "
     "for the whole render, after any preset; repeatable. Bypass is refused where it would "
     "leave the render silent; pitch bend, all sounds off and the audition trigger are "
     "actions, not sound, and are refused.",
     ""},
    {"--set-text", "PARAM=TEXT", OptionKind::repeatable, sound,
     "Give a parameter a value as its display reads it, in its unit (\"60 Hz\", \"-6 dB\", "
     "\"SAW\"), read by the parameter's own text parsing as a host reads typed text. PARAM "
     "is an index or the name --list-params shows (\"A Pitch=60 Hz\"); repeatable, applied "
     "after --set.",
     ""},
    {"--hit", "TIME:NOTE:VELOCITY", OptionKind::repeatable, playing,
     "A note-on at TIME seconds: MIDI note 0 to 127, velocity above 0 up to 1; repeatable.",
     "one hit 0:36:1"},
    {"--param", "TIME:INDEX:VALUE", OptionKind::repeatable, playing,
     "Parameter INDEX takes the normalized value VALUE from TIME seconds on; repeatable.", ""},
    {"--midi", "FILE.mid", OptionKind::value, playing,
     "Take the hits from a standard MIDI file (format 0 or 1) instead of --hit: every "
     "note-on of every track and channel at its time by the file's tempo map, its velocity "
     "1 to 127 read as 1/127 to 1. Note-offs and controllers are ignored.",
     ""},
    {"--notes", "N,N,...", OptionKind::value, playing,
     "Render each file once per MIDI note (0 to 127), every hit at that note. The sound "
     "follows the note only with MIDI tuning on (--set 46=1); with it off the notes give "
     "identical files, and the tool says so.",
     ""},
    {"--length", "SECONDS|auto", OptionKind::value, playing,
     "Length of each render in seconds, or auto: until the output has stayed below -120 dBFS "
     "for 50 ms after the last hit (at most 15 s after it), ending on an exact zero. Only "
     "hits count for auto: a --param point after the last hit does not lengthen the render.",
     "2 with -o, auto with --all-presets"},
    {"--rate", "HZ", OptionKind::value, files, "Sample rate, 8000 to 384000.", "48000"},
    {"--format", "FORMAT", OptionKind::value, files,
     "Sample type: f32, f64, s16 or s24; integer samples are rounded to the nearest step. "
     "flac or aiff writes FLAC or AIFF files of 24-bit samples instead of WAV; an -o name "
     "ending in .flac, .aif or .aiff does the same, with the sample type --format gives "
     "(FLAC holds s16 or s24 only). FLAC and AIFF files hold exactly the samples a WAV file "
     "would, with the preset's name, the tool and the key as text (AIFF: the key's note in "
     "its instrument chunk too).",
     "f32, s24 for FLAC and AIFF"},
    {"--dither", "", OptionKind::flag, files,
     "Add triangular dither before rounding to 16 bits (s16 only).", ""},
    {"--normalize", "DB", OptionKind::value, files,
     "Scale so the peak sits at DB dBFS, -100 to 0; a level below the smallest step of an "
     "integer format is refused. The files of one sound (its velocity layers and notes) get "
     "one gain together, set by the loudest, so they keep their level differences; "
     "--normalize-each scales every file on its own.",
     "no scaling"},
    {"--loudness", "LUFS", OptionKind::value, files,
     "Scale so the integrated loudness (ITU-R BS.1770, measured over the whole file; a file "
     "shorter than 0.4 s as if silence filled 0.4 s) sits at LUFS, -70 to 0; one gain per "
     "sound as with --normalize, measured again on the scaled files until the loudest is "
     "within 0.1 LU (the measure's -70 LUFS gate lets more of a quiet tail in as the level "
     "rises); a loudness that cannot be reached is refused with the figure reached, and so "
     "is a gain that would clip an integer format. Not with --normalize.",
     ""},
    {"--true-peak", "DBTP", OptionKind::value, files,
     "With --normalize or --loudness: a ceiling for the true peak (ITU-R BS.1770's "
     "oversampled peak), -60 to 6 dBTP; a gain that would take a file above it is refused "
     "before anything is written.",
     ""},
    {"--normalize-each", "", OptionKind::flag, files,
     "With --normalize or --loudness: scale every file on its own instead of one gain for "
     "all files of a sound.",
     ""},
    {"--mono", "", OptionKind::flag, files, "Write one channel instead of two (the sound is mono).",
     ""},
    {"--velocities", "V,V,...", OptionKind::value, files,
     "Render each file once per velocity (each above 0 up to 1), every hit at that velocity; "
     "the file names end in \" v\" and the velocity in percent (\" v075\").",
     ""},
    {"--name-pattern", "PATTERN", OptionKind::value, files,
     "Name the files from fields: {name} (the preset's name, or the name given to -o), "
     "{preset} (the sound's preset name), {number} (its factory number, 01 to 20), "
     "{velocity} (in percent: 075), {note}, {key} (the key heard: the settled pitch of the "
     "layer that carries the body, as G#1, with cents where more than 10 off: E1+33), "
     "{index} (the file's place in the run, as many digits as the last has); "
     "{{ and }} are braces. An empty field takes one space beside it along. The pattern's "
     "own text may hold no control character and must be UTF-8. The extension is .wav, or "
     "that of -o, beside which the files go.",
     "{name}, then n{note} with --notes and v{velocity} with --velocities"},
    {"--portable-names", "", OptionKind::flag, files,
     "Refuse file names Windows cannot hold (the characters : * ? \" < > | \\, a name ending "
     "in a dot or a blank, device names such as CON, NUL, COM1 or LPT1) instead of warning "
     "about them; the Windows tool always refuses them.",
     ""},
    {"--manifest", "FILE.json", OptionKind::value, files,
     "Also write a JSON list of every file written: its path (relative to the manifest), "
     "preset, number, velocity, note, pitch_hz and key (the key heard, see {key}), frames, "
     "length (s), peak (dBFS), true_peak (dBTP) and integrated loudness (LUFS), null where "
     "silent or not measured. Where a file's strongest pitch after the sweep is not the key "
     "given (a second layer or the rumble rings louder), the tool says so.",
     ""},
    {"--sfz", "", OptionKind::flag, files,
     "Also write an SFZ instrument per sound beside its files (NAME.sfz) that maps its notes "
     "and velocity layers: every key and velocity plays one file, as rendered (no velocity "
     "scaling, played to its end).",
     ""},
    {"--dspreset", "", OptionKind::flag, files,
     "Also write a DecentSampler instrument (NAME.dspreset) per sound, mapped as --sfz.", ""},
    {"-o,--output", "FILE.wav", OptionKind::value, files,
     "The WAV (or .flac, .aif, .aiff) file to write; - writes a WAV file to standard output, "
     "as it is rendered when the length is fixed. An existing file is replaced only when it is a "
     "WAV file (or with "
     "--force), keeping its mode and owner.",
     ""},
    {"--all-presets", "DIR", OptionKind::value, files,
     "Render every factory preset into DIR, one file named after each preset (WAV, or as "
     "--format says); --set, "
     "--hit, --param, --length, --rate, --format, --dither, --normalize, --mono and "
     "--velocities apply to each.",
     ""},
    {"--force", "", OptionKind::flag, files,
     "Replace existing files this tool did not write too: WAV files are replaced without it, "
     "and .sfz, .dspreset, manifest and preset files only when they are this tool's (or the "
     "editor's, for presets).",
     ""},
    {"--save-preset", "PATH", OptionKind::value, presets,
     "Write the sound (after --preset or --preset-file and --set) as a user preset file; "
     ".tarrabel is added to a name without extension. The user preset folder is made "
     "when it is missing, as the editor makes it.",
     ""},
    {"--name", "NAME", OptionKind::value, presets, "The name stored by --save-preset.", ""},
    {"--module", "PATH", OptionKind::value, other,
     "The Tarrabel.vst3 bundle to render with; the report names the one loaded.",
     "the one beside the tool or installed with it, see DESCRIPTION in the manual"},
    {"-h,--help", "", OptionKind::flag, other, "Print the options and exit.", ""},
    {"--version", "", OptionKind::flag, other, "Print the tool's version and exit.", ""},
    {"--block", "N", OptionKind::value, other,
     "Block size the plug-in is driven with, 1 to 1048576.", "512"},
};

// Each entry pairs a caption with a command meant to be pasted into a shell, so arguments with
// spaces or braces carry their own quotes, escaped here. The tool's name is typed out in each
// command and does not follow toolName. Parameters appear by number, as in --set 46=1, so a new
// parameter order would change what the examples do. The sample pack shows how lists multiply: 3
// notes times 4 velocities give 12 files. It sets 46 because without MIDI tuning its three notes
// would sound alike.
constexpr ExampleSpec examples[] = {
    {"One hit of the default sound, 2 s:", "tarrabel-render -o kick.wav"},
    {"A factory preset, cut where its tail has died away:",
     "tarrabel-render --preset 7 --length auto -o press.wav"},
    {"The factory kit, 24-bit, each file normalised to -0.3 dBFS:",
     "tarrabel-render --all-presets kit --format s24 --normalize -0.3"},
    {"Velocity layers of the kit, one channel:",
     "tarrabel-render --all-presets layers --velocities 0.25,0.5,0.75,1 --mono"},
    {"Key tracking (\"MIDI tuning\" on): note 36, then an octave up:",
     "tarrabel-render --set 46=1 --hit 0:36:1 --hit 0.5:48:1 --length auto -o keys.wav"},
    {"A sample pack: three notes, four velocity layers normalised together, with an SFZ "
     "instrument and a manifest:",
     "tarrabel-render --preset 3 --set 46=1 --notes 36,48,60 --velocities 0.25,0.5,0.75,1 "
     "--normalize -0.3 --format s24 --sfz --manifest pack.json -o pack/Kick.wav"},
    {"Tuned kicks named by key, at -14 LUFS with a true peak of at most -1 dBTP:",
     "tarrabel-render --preset 1 --set 46=1 --notes 33,36,38,41 --loudness -14 --true-peak -1 "
     "--name-pattern \"{preset} {key}\" --manifest tuned/kit.json -o tuned/Kick.wav"},
    {"The factory kit at -14 LUFS, numbered:",
     "tarrabel-render --all-presets kit --loudness -14 --name-pattern \"{number} {preset}\""},
    {"The hits of a MIDI file, a value given in its unit:",
     "tarrabel-render --midi groove.mid --set-text \"A Pitch=60 Hz\" --length auto -o groove.wav"},
    {"Half a second into a pipe:", "tarrabel-render -o - --length 0.5 | sox -t wav - -n stat"},
    {"A new user preset saved from a factory preset:",
     "tarrabel-render --preset 4 --set 45=0.9 --save-preset Loud --name \"Loud Peak\""},
};

// One array element is one paragraph. Within a paragraph the adjacent literals are joined, so a
// comma in the wrong place splits it, and a missing comma between two paragraphs merges them
// without an error. The text restates behaviour that is implemented elsewhere, such as the 512 MB
// limit and the search order for the bundle, so a change there has to be repeated here.
constexpr const char* description[] = {
    "tarrabel-render loads the Tarrabel VST 3 plug-in the way a DAW does, plays MIDI "
    "note-ons and parameter changes into it and writes what it plays as a WAV, FLAC or AIFF "
    "file, stereo or (with --mono) mono, in 32 or 64-bit float or 16 or 24-bit integer "
    "samples. It "
    "renders single kicks for listening, the whole factory kit at once, velocity layers for "
    "sample packs, or saves a sound as a user preset file (.tarrabel) that the plug-in's "
    "editor can load.",
    "The sound (--preset, --preset-file, --set) is handed to the processor as its saved state "
    "before it starts, so the first hit already has its final levels. Every file written "
    "gets a line with its name, length and peak level on standard output (on standard error "
    "when the WAV goes to standard output).",
    "Nothing it did not make is replaced or removed: a file is made without a name and given "
    "its name only when it is complete, so a failed or killed render leaves nothing behind. "
    "A target that is a folder, a link, a device, a read-only file, the preset file or MIDI "
    "file read or the plug-in module is refused, and so are two outputs of one run on one "
    "file.",
    "The whole run is planned before the first file is written: every render is made once "
    "and kept (or, past 512 MB, measured and made again when written), levelled, checked for "
    "clipping, the true-peak ceiling and the space it needs, so a run that is refused writes "
    "nothing. A kit's folders are locked while it is written; a second run into them is "
    "refused. Every WAV carries the key heard in its smpl chunk (unity note and pitch "
    "fraction).",
    "Without --module, it uses the bundle beside it (as the archives hold both), else the "
    "one installed with it (/usr/lib/vst3/Tarrabel.vst3 for the packaged program), else the "
    "one in the system's VST 3 folder: ~/.vst3 on Linux, %CommonProgramFiles%\\VST3 on "
    "Windows, where the installer puts it. The report names the bundle it loaded.",
};
// The section refers to the paragraph array instead of copying it, and the span takes its length
// from the array type, so a paragraph added to description is picked up with no count to change.
// The array must have static storage and stand above this line for the constant to compile.
constexpr ManSection sectionsBefore[] = {{"DESCRIPTION", description}};

// A single paragraph, yet still an array, because ManSection takes a span of paragraphs and a bare
// string would not convert to one.
constexpr const char* exitStatus[] = {
    "0 when everything was written, 2 on a wrong argument, a failed render or a failed write "
    "to standard output; a failed run leaves no partial file behind.",
};
// Two paragraphs, one per place. Both paths are fixed text, not looked up at run time, so they
// describe the usual locations and do not follow what --module or the environment selects.
constexpr const char* filesText[] = {
    "/usr/lib/vst3/Tarrabel.vst3: the plug-in bundle; it carries the factory presets (hosts "
    "list them as its programs), so no preset files are installed.",
    "$XDG_DATA_HOME/Hollowfen/Tarrabel/Presets/ (by default ~/.local/share/...): the user "
    "presets, as the editor saves them.",
};
// The order of the entries is the order in which the sections are handed out. It is a separate
// array from sectionsBefore because the list of options comes between the two in the manual.
constexpr ManSection sectionsAfter[] = {{"EXIT STATUS", exitStatus}, {"FILES", filesText}};

}  // namespace

// The conversion from array to span carries the element count, so the header needs to know neither
// the array nor its size, and a new entry reaches whoever walks the span without a change to the
// interface. The same holds for the three functions below. The span is a view of constants, cheap
// to return by value and fine to keep.
std::span<const OptionSpec> renderOptions() { return options; }
std::span<const ExampleSpec> renderExamples() { return examples; }
std::span<const ManSection> manSectionsBefore() { return sectionsBefore; }
std::span<const ManSection> manSectionsAfter() { return sectionsAfter; }

// Takes what follows the last comma, so the long spelling has to be written last in names. For
// "-o,--output" the comma is at position 2 and the view starts at 3, giving "--output"; "--mono"
// has no comma and comes back whole. The dashes stay part of the result. The view points into the
// entry's own string, so it lives as long as that string does.
std::string_view longName(const OptionSpec& option) {
    const std::string_view names = option.names;
    const std::size_t comma = names.rfind(',');
    return comma == std::string_view::npos ? names : names.substr(comma + 1);
}

// Compares whole names, case included and with the dashes: "--output" is found, while "output",
// "--Output" and the short "-o" are not. The scan runs from the top of the table, so if two
// entries had the same long name the first would win and the second could not be reached this way.
// The pointer refers to the table entry itself and must not be deleted.
const OptionSpec* findOption(std::string_view name) {
    // Iterators of a plain array are pointers, which is why found can be returned as it is.
    const auto* found = std::find_if(std::begin(options), std::end(options),
                                     [name](const OptionSpec& o) { return longName(o) == name; });
    // The end position lies one past the last entry and must not be read, so it is turned into
    // null for the caller to test.
    return found == std::end(options) ? nullptr : found;
}

// Builds a new string on each call and leaves the table untouched. For --rate it gives "Sample
// rate, 8000 to 384000. (default: 48000)"; for --mono, whose default is empty, it gives the help
// alone.
std::string helpWithDefault(const OptionSpec& option) {
    std::string text = option.help;
    // Looks at the first character because an option without a default holds an empty string, not
    // null; comparing the pointers would not tell whether the text is empty.
    if (*option.defaultText != '\0') {
        // The default is added as display text and need not be a value the option accepts:
        // --length shows "2 with -o, auto with --all-presets". The first piece is made a
        // std::string because two character pointers cannot be added.
        text += std::string(" (default: ") + option.defaultText + ")";
    }
    return text;
}

}  // namespace tarrabel
