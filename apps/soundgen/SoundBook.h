// The game's sounds as recipes: one entry per thing a player does or sees, each made from Synth's
// oscillators, noise and envelopes, faded at its ends (one-shots) or seamed (loops, named NAME-loop)
// and levelled to one loudness. Depends on Synth.
#pragma once

#include <string>
#include <vector>

#include "Synth.h"

class SoundBook {
public:
    static constexpr double Loudness = -20; // dBFS, AudioLevel's measure, for every sound

    struct Sound {
        std::string name; // the file is sounds/NAME.ogg
        std::string what; // what it is, for the listing
        Buffer samples;   // finished: faded or seamed, levelled
    };
    static std::vector<Sound> All();
};
