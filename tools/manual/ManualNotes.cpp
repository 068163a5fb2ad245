/*
 * Holds the manual's prose about parameters and factory presets in three tables, and finds a
 * parameter's note from its index. The text is tied to what it describes by position alone: the
 * comment above a note is there for the reader, and nothing checks it against the parameter. A
 * parameter or preset that is added, removed or moved therefore needs the same change in its table
 * here. The notes are string literals, so the pointers handed out stay valid for the whole run and
 * belong to nobody.
 */
#include "ManualNotes.h"

namespace tarrabel::manual {

// One note per layer parameter, shared by both layers, so the wording must suit either of them. A
// comma ends each note. Neighbouring literals without a comma are joined into one, so a forgotten
// comma would merge two notes, move the following ones up by one place and leave a null pointer at
// the end, all without a compile error. The notes are plain text with bare quotation marks, not
// HTML.
const std::array<const char*, layerParamCount> layerNotes{
    // Enabled
    "Switches the layer on or off. Off silences it at once (a 5 ms fade, no click), so you "
    "can solo the other layer while you shape it.",
    // Level
    "The layer's volume in the mix of the two layers. It follows the knob live, also while "
    "a kick rings, so it is the one layer control worth automating.",
    // Pitch
    "The note the body settles on at the end of the sweep, in Hz. Around 45 to 60 Hz is "
    "the classic club kick; tune it to the key of the track (the render tool names the key "
    "it lands on).",
    // Pitch sweep
    "How far above the final pitch the kick starts, in semitones (12 is one octave). Large "
    "sweeps give the \"boom\" of an 808 or the laser drop of psytrance; small ones a dry "
    "thud.",
    // Pitch decay
    "How fast the sweep falls to the final pitch. Short times make a tight punch; long "
    "times a slow, audible glide.",
    // Attack
    "The fade-in at the start of the hit. A fraction of a millisecond keeps the snap; a "
    "few milliseconds round off the front for a softer, rubbery kick.",
    // Hold
    "Keeps the layer at full level before the decay starts: more body and weight, as if "
    "the kick were compressed.",
    // Decay
    "How long the layer takes to die away after attack and hold. Short for tight minimal "
    "and tech house kicks, long for 808 tails and hardstyle.",
    // Decay curve
    "The shape of the decay. Below 1 the level falls quickly at first (a pluck); above 1 it "
    "stays up longer and drops at the end (a fuller tail). The diagram shows it.",
    // Click amount
    "The level of the short noise burst at the start of the hit: the beater's click that "
    "lets a kick cut through a busy mix.",
    // Click length
    "How long the click lasts. A fraction of a millisecond is a tick; 10 ms and more is a "
    "noisy slap.",
    // Click tone
    "The brightness of the click: the upper edge of its noise band. Low for a dull knock, "
    "high for a bright tick.",
    // Drive
    "Saturation of the layer before its tone filter. It thickens and compresses the body "
    "and adds harmonics that small speakers can reproduce.",
    // Tone
    "A low-pass filter after the drive: turn it down to darken the layer and tame the "
    "harmonics the drive added.",
    // Waveform
    "The oscillator's shape. SINE is the pure, deep body; TRIANGLE adds a little edge; "
    "SQUARE and SAW are bright and buzzing, best with the tone filter lower.",
    // Offset
    "Delays this layer's start by up to 30 ms, to flam the two layers or to let a click "
    "layer lead the body.",
    // Phase
    "The oscillator's starting phase. 90 degrees starts a sine at its peak for a harder "
    "transient; with the polarity and the offset it decides how the two layers add up.",
    // Polarity
    "Turns the layer upside down. When the two layers cancel each other in the low end, "
    "flip one of them.",
};

// The parameters that follow the two layer blocks, in index order. The size is what remains of
// paramCount after both layers, so a new parameter at the end makes the array longer by itself,
// but its entry stays null until a note is written. One note too many does not compile.
const std::array<const char*, paramCount - 2 * layerParamCount> masterNotes{
    // Master drive
    "Saturation of the two layers together: glue and loudness for the whole kick.",
    // Master tone
    "A two-pole low-pass on the whole kick after the master drive; lower it for darker, "
    "rounder sounds.",
    // Bit depth
    "The resolution of the bit crusher, 4 to 16 bits: lower is grittier. Heard only with "
    "some CRUSHER MIX.",
    // Crusher mix
    "How much of the crushed signal is mixed in; 0 % leaves the crusher out.",
    // Rumble mix
    "How much of the rumble (a filtered, saturated reverb tail fed by the kick) is added: "
    "the rolling low end of techno. 0 % turns it off.",
    // Rumble decay
    "How long the rumble's tail rings, in seconds.",
    // Rumble tone
    "The low-pass of the rumble: low values keep it a sub-bass growl, higher ones let more "
    "of the reverb's texture through.",
    // Rumble ducking
    "Turns the rumble down at each hit and lets it swell back afterwards, so the attack of "
    "the next kick stays clean.",
    // Velocity sensitivity
    "How much a note's velocity changes the kick's level: 0 % plays every note at full "
    "level, 100 % follows the velocity fully.",
    // Output
    "The plug-in's output level, after a gentle soft clip. Live and automatable.",
    // MIDI tuning
    "FIXED plays every note at the set pitch, whatever key you press. KEY TRACK makes MIDI "
    "note 36 (C1) play the set pitch and every other note shift it by its distance in "
    "semitones, so you can play the kick as a bass line.",
    // Pitch bend
    "Set by your keyboard's pitch-bend wheel (two semitones either way) and heard from the "
    "next hit on. It is not listed in hosts and not stored in presets.",
    // Audition trigger
    "What the editor's TRIGGER button sends: one kick, without a MIDI note. Not listed in "
    "hosts and not stored.",
    // All sounds off
    "Set by MIDI controllers 120 and 123 (All Sound Off, All Notes Off) and by the host "
    "stopping its transport: the sound fades out within 5 ms.",
    // Bypass
    "The host's bypass switch. The kick fades out and the output stays silent until it is "
    "switched back.",
};

// One sentence for each factory preset, in the order of the presets. No name is stored beside a
// sentence, so reordering the presets without reordering this list would give them each other's
// descriptions, and nothing would report it. As above, the size comes from a constant: a preset
// without a sentence leaves a null pointer at the end.
const std::array<const char*, factoryPresetCount> presetCharacters{
    "The all-round warehouse kick: medium punch, a clear attack and a round body.",
    "A deep, soft kick whose long low tail fills a slow groove.",
    "A dry, short thump that repeats without tiring the ear.",
    "Big body and a snapping top for the loudest hour of the night.",
    "A dark kick that feeds a ducked rumble: the rolling techno low end in one preset.",
    "A hard impact compressed by saturation: a wall of a kick.",
    "Metallic, distorted and bit-crushed for industrial sets.",
    "Fast, rough and dense: made for schranz tempos.",
    "An incisive low end that leaves room for a 303 line.",
    "A felt-soft body with a long low ambience for dub techno.",
    "Very short, discreet and precise for minimal grooves.",
    "A warm punch with a vintage attack, after the drum machines of Detroit.",
    "Short and round with a readable attack: tech house's workhorse.",
    "A supple, warm kick for classic house.",
    "A deep sine with a long pitch drop and a small click: the 808 boom.",
    "A full impact with a clean tail for trance.",
    "A fast sweep and a short tail that leave space for the rolling psy bass.",
    "A short impact with a crack on top for fast breaks.",
    "Heavy saturation and an aggressive attack for hardcore.",
    "A hard attack and a distorted, tonal tail: the hardstyle kick.",
};

// Expects the parameters in the order first layer, second layer, master, and an index below
// paramCount; the index is not checked.
const char* parameterNote(unsigned index) {
    // The remainder maps both layers onto the same notes. With 18 parameters to a layer, as many
    // as there are notes above, index 2 and index 20 both give the note on pitch.
    if (index < 2 * layerParamCount) return layerNotes[index % layerParamCount];
    // The master notes start after both layer blocks, so the index is moved down by their length:
    // with 18 per layer, index 36 gives the first master note, on master drive, and index 50 the
    // last, on bypass.
    return masterNotes[index - 2 * layerParamCount];
}

}  // namespace tarrabel::manual
