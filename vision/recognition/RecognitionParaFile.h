#pragma once
// The picture recognition record the vision dialogs and the tracer open with:
// "PictureRecognitionPara.ini" of the parameter folder.
#include "machine/parameters/PictureRecognitionParameters.h"
#include "platform/mfc/Rect.h"
#include "platform/mfc/String.h"

CString RecognitionParaPath();

// Reads the record; one without the written marker (missing or cut short) gives the defaults.
void LoadRecognitionParaFile(PictureRecognitionParameters& para);
// Writes the record (marked as written), making the parameter folder where it is missing; false
// when the file was not written (the failure is logged and shown).
bool SaveRecognitionParaFile(PictureRecognitionParameters& para);

// The crop box the record keeps (left, top, width, height; y upwards) as a view's rectangle.
CRect CropRectFromRecord(const PictureRecognitionParameters& para);
// A view's crop rectangle, drawn either way round, into the record's crop box.
void CropRectToRecord(const CRect& rect, PictureRecognitionParameters& para);
