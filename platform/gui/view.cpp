#include "platform/gui/view.h"

#include "platform/gui/frame.h"

void CView::invalidRect(const CRect& rect) {
    if (frame_) frame_->invalidate(rect);
}
