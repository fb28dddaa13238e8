#pragma once
// The entry points through which the document's commands and the layer panel reach the path
// parameter windows; the program connects them at start-up.
class CNewMotionCard;
class CRuviRIDoc;
class QWidget;
class CDlgLayerPathParameter;

// The path parameter dialog in machine-parameter mode, modal over parent, for the document's
// infill and path-parameter commands: true when the operator confirmed it (the machine's infill
// values and its parameter file then hold the new values). Without a card nothing opens and the
// answer is false. The document is not changed.
bool RunInfillParameterDialog(CRuviRIDoc* document, QWidget* parent, CNewMotionCard* card);

// The layer path parameter window of the layer panel owner: created once (modeless, a child
// window of owner) with the layer's index, afterwards switched to the layer; then shown.
// A window made for another document or owner is replaced.
void ShowLayerPathParameterWindow(QWidget* owner, CRuviRIDoc* document, CNewMotionCard* card, int layer);
// Fills the window's layer list again (after the layer panel rebuilt its own); nothing without one.
void RefreshLayerPathParameterWindow();
// The window made by ShowLayerPathParameterWindow, or null.
CDlgLayerPathParameter* GetLayerPathParameterWindow();
