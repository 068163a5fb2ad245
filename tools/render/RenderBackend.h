// What renders the samples: the plug-in module loaded through the project's host,
// or the engine linked in directly. Events are queued at absolute sample positions
// first; render() then continues the output from where the last call stopped.
// The tool's main thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace tarrabel {

class RenderBackend {
public:
    virtual ~RenderBackend() = default;

    // Events at one sample are applied in the order queued; a host applies every
    // parameter point of a sample before that sample's note-ons.
    virtual void addParameterPoint(std::int64_t sample, unsigned index, double value) = 0;
    virtual void addNoteOn(std::int64_t sample, int note, float velocity) = 0;
    // The next `frames` samples of both channels.
    virtual bool render(std::size_t frames, double* left, double* right, std::string& error) = 0;
};

}  // namespace tarrabel
