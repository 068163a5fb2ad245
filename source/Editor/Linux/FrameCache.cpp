/*
 * Brings the target up to date in two layers: each changed region is first restored from the
 * cached image, or cleared when there is none, then the remaining operations are drawn over it.
 * The plan picks the regions and operations. The image has to match what the plan remembers, so
 * reset() drops both together.
 */
#include "Editor/Linux/FrameCache.h"

#include "Editor/Linux/CairoPainter.h"

namespace tarrabel {

FrameCache::~FrameCache() { dropImage(); }

void FrameCache::reset() {
    dropImage();
    plan.reset();
}

void FrameCache::dropImage() {
    if (image != nullptr) cairo_surface_destroy(image);
    image = nullptr;
}

const std::vector<PixelBox>& FrameCache::play(cairo_surface_t* target, const Frame& frame,
                                              int width, int height) {
    const FramePlan::Step& step = plan.plan(frame, width, height);
    if (step.redrawImage) {
        dropImage();
        image = cairo_surface_create_similar(target, CAIRO_CONTENT_COLOR, width, height);
        if (cairo_surface_status(image) == CAIRO_STATUS_SUCCESS) {
            cairo_t* cr = cairo_create(image);
            clearFrame(cr, frame);
            playOperations(cr, frame, step.imageOps);
            cairo_destroy(cr);
        } else {
            // A surface in an error state is still an object to release; the plan is told because
            // it had counted on the image.
            dropImage();
            plan.imageFailed();
        }
    } else if (!step.fromImage) {
        dropImage();
    }
    if (step.regions.empty()) return step.regions;
    cairo_t* cr = cairo_create(target);
    for (const PixelBox& region : step.regions) {
        cairo_save(cr);
        cairo_rectangle(cr, region.left, region.top, region.right - region.left,
                        region.bottom - region.top);
        cairo_clip(cr);
        if (step.fromImage) {
            // SOURCE replaces the old pixels instead of blending over them; the restore below ends
            // both this operator and the clip.
            cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
            cairo_set_source_surface(cr, image, 0, 0);
            cairo_paint(cr);
        } else {
            clearFrame(cr, frame);
        }
        cairo_restore(cr);
    }
    // Unclipped, as playFrame draws them: a clip may change anti-aliased pixels.
    playOperations(cr, frame, step.drawn);
    cairo_destroy(cr);
    return step.regions;
}

}  // namespace tarrabel
