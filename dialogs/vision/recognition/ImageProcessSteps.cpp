/*
 * Carries out steps common to several dialogs: it runs a window modally, builds the threshold row
 * and moves curves from the picture view through the tracer into the document. Output starts from
 * the view's curves, because the tracer is emptied and refilled before it adds anything to the
 * document.
 */
#include "dialogs/vision/recognition/ImageProcessSteps.h"

#include <QDialog>
#include <QGridLayout>
#include <QLabel>
#include <QSlider>

#include "app/document/ImportState.h"
#include "app/document/RuviRIDoc.h"
#include "controls/LangQ.h"
#include "platform/mfc/MessageBox.h"
#include "view/StaticGL.h"
#include "vision/recognition/ImageTrace.h"

namespace {

constexpr int kThresholdText = 1131;
constexpr int kLowestThreshold = 10;
constexpr int kHighestThreshold = 254;

}  // namespace

int RunOverPlacement(QDialog& dialog, const QRect& placement) {
    // A default-made rectangle is null, so a dialog without a placement keeps its own geometry.
    if (!placement.isNull()) {
        dialog.setGeometry(placement);
    }
    return dialog.exec() == QDialog::Accepted ? IDOK : IDCANCEL;
}

void AddThresholdRow(QDialog& dialog, QGridLayout& layout, int row, QSlider*& slider, QLabel*& value) {
    layout.addWidget(new QLabel(LangQ(kThresholdText, "阈值"), &dialog), row, 0);
    slider = new QSlider(Qt::Horizontal, &dialog);
    slider->setRange(kLowestThreshold, kHighestThreshold);
    value = new QLabel(&dialog);
    layout.addWidget(slider, row, 1);
    layout.addWidget(value, row, 2);
}

void HandViewCurvesToTracer(CStaticGL& view, CImageTrace& tracer, CRuviRIDoc* doc) {
    tracer.ClearCurves();
    tracer.AddPolylines(view.m_shapes);
    tracer.AddPolylines(view.m_drawnPolylines);
    tracer.AddPolylinesFromList(view.m_ctrlCurves);
    tracer.AddPolylinesFromBezierCurves(view.m_bezierCurves);
    if (doc != nullptr && tracer.m_pTraceDocument == nullptr) {
        tracer.m_pTraceDocument = doc->GetTraceLink();
    }
}

void AddViewCurvesToDocument(CStaticGL& view, CImageTrace& tracer, CRuviRIDoc* doc, double scale) {
    HandViewCurvesToTracer(view, tracer, doc);
    // The import flag must enclose the call that adds the curves, and it is lowered right after.
    SetImportingCurves(true);
    tracer.AddCurvesToDocument(scale);
    SetImportingCurves(false);
}
