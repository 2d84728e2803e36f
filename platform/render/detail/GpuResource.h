// What a backend keeps on the GPU for one mesh or texture; the asset owns it so
// it goes with the asset. Depends on nothing.
#pragma once

namespace Engine {

class GpuResource {
public:
    virtual ~GpuResource() = default;
};

} // namespace Engine
