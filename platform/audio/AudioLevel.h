// How loud a clip is: the RMS of its 10 ms blocks within 30 dB of its loudest block, in dB of full
// scale, so the silence around a short sound does not make it read quieter. What the sounds are
// levelled by and what the loudness check reads. Depends on AudioClip.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/audio/AudioClip.h"

namespace Engine {

class AudioLevel {
public:
    // -inf for an empty or silent clip.
    static double RmsDb(const AudioClip& clip);
    static double RmsDb(const std::vector<int16_t>& samples, int32_t sampleRate, int32_t channels);
    // The largest sample, in dB of full scale.
    static double PeakDb(const std::vector<int16_t>& samples);
};

} // namespace Engine
