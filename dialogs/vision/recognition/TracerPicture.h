#pragma once
// The tracer's picture put into a recognition dialog's picture view.

class CImageTrace;
class CStaticGL;

// The view reads the tracer's picture file at its next paint; the matrix is also held in the view
// at once (when it holds none yet), so that the dialog works on it before (or without) a drawing
// surface.
void ShowTracerPicture(CStaticGL& view, CImageTrace& tracer);
