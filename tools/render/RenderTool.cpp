#include "RenderTool.h"

#include "EngineBackend.h"
#include "Render.h"

namespace tarrabel {

bool runRenderJob(const RenderJob& job, std::string& error) {
    if (!job.output.empty()) {
        const auto backend = makeEngineBackend(job.rate, job.format);
        if (!renderToFile(job, *backend, job.output, error)) {
            return false;
        }
    }
    return true;
}

}  // namespace tarrabel
