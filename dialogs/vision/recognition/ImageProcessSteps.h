#pragma once
// The steps that the image-processing windows share: shown over the placement the caller gives,
// the threshold row, and the picture view's curves handed to the tracer and on into the document.
#include <QRect>

class CImageTrace;
class CRuviRIDoc;
class CStaticGL;
class QDialog;
class QGridLayout;
class QLabel;
class QSlider;

// Runs the window modally, over the placement where one is given; IDOK or IDCANCEL.
int RunOverPlacement(QDialog& dialog, const QRect& placement);

// The threshold's label, its slider (10 to 254) and the text of its value on the row of the grid.
void AddThresholdRow(QDialog& dialog, QGridLayout& layout, int row, QSlider*& slider, QLabel*& value);

// Empties the tracer and hands it the picture view's curves in the order the output takes them:
// the polylines, the free polylines, the control curves and the Bezier chains. A tracer without a
// document is given the document's.
void HandViewCurvesToTracer(CStaticGL& view, CImageTrace& tracer, CRuviRIDoc* doc);

// The view's curves handed to the tracer, then the tracer's curves into the document at the scale
// (millimetres a picture pixel) as an import of curves.
void AddViewCurvesToDocument(CStaticGL& view, CImageTrace& tracer, CRuviRIDoc* doc, double scale);
