// A picture of a sound to look at instead of listening: its waveform over a spectrogram (0 to
// 12 kHz, louder is brighter), written as a PNG. Depends on Synth's buffers and stb_image_write.
#pragma once

#include <string>

#include "Synth.h"

class SoundPicture {
public:
    // Throws std::runtime_error when the file cannot be written.
    static void Write(const Buffer& samples, const std::string& pngPath);
};
