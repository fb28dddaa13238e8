/*
 * Hands the tracer's image path to the view and fills an empty view matrix with a clone.
 */
#include "dialogs/vision/recognition/TracerPicture.h"

#include "view/StaticGL.h"
#include "vision/recognition/ImageTrace.h"

void ShowTracerPicture(CStaticGL& view, CImageTrace& tracer) {
    view.SetImagePath(tracer.GetImagePath());
    view.SetImageSource(false);
    view.SetReloadImage(true);
    if (view.m_matImage.empty()) {
        // LoadImage is tried only when GetImage returns null.
        if (cv::Mat* image = tracer.GetImage()) {
            view.m_matImage = image->clone();
        } else if (cv::Mat* loaded = tracer.LoadImage()) {
            view.m_matImage = loaded->clone();
        }
    }
}
