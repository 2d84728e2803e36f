// A sound decoded once into 16-bit samples at its own rate (Ogg Vorbis through stb_vorbis, WAV through
// SDL), shared by every source that names its path. Owned by the World's AudioSystem. An empty clip
// stands in for a file that could not be read, so the game goes on silent for it. An Ogg file's header is
// read at once and its samples decoded when first asked for. Depends on platform/core.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Object.h"
#include "platform/core/Ref.h"

namespace Engine {

class AudioClip : public Object {
public:
    explicit AudioClip(std::string path);
    // Decodes `bytes` by the path's extension (.ogg, .wav); throws std::runtime_error saying what
    // was wrong with them. An Ogg stream's samples wait for the first samples(): a start that plays
    // nothing yet (or headless, where only the length counts) decodes nothing.
    static std::unique_ptr<AudioClip> Decode(const std::string& path, const std::vector<uint8_t>& bytes);
    // A clip made in code: interleaved samples, `channels` 1 or 2.
    static std::unique_ptr<AudioClip> FromSamples(std::string path, int32_t sampleRate, int32_t channels,
                                                  std::vector<int16_t> samples);

    int32_t sampleRate() const { return sampleRate_; }
    int32_t channels() const { return channels_; }
    // Interleaved, channels() per frame: frames() of them, whatever the decoder makes of the stream.
    const std::vector<int16_t>& samples() const;
    size_t frames() const { return frames_; }
    double seconds() const { return sampleRate_ > 0 ? static_cast<double>(frames()) / sampleRate_ : 0; }
    bool empty() const { return frames_ == 0; }
    // False while an Ogg stream waits for its first samples().
    bool decoded() const { return encoded_.empty(); }

private:
    // Decodes encoded_ into samples_ and lets it go; the frames it made.
    size_t Decoded() const;

    int32_t sampleRate_ = 0;
    int32_t channels_ = 0;
    size_t frames_ = 0;
    mutable std::vector<uint8_t> encoded_; // an Ogg stream not decoded yet
    mutable std::vector<int16_t> samples_;
};

} // namespace Engine
