// Renders the planned jobs on worker threads, one plug-in instance per
// file, each output renamed into place only when complete.
#pragma once

#include <vector>

#include "programs/render/options.h"
#include "programs/render/output_plan.h"
#include "programs/render/render_job.h"

namespace render {

// Returns the exit status: 0 when every job succeeded, 1 when any failed,
// 128 + the signal when interrupted.
int RunBatch(const Options& options, const std::vector<PlannedJob>& jobs, const RenderContext& context);

}  // namespace render
