#pragma once
// The open, save and folder dialogs of the document's file commands as Qt file dialogs. The
// document asks through its chooser hooks; without these it would see every request cancelled.
#include <QString>
#include <QStringList>

#include "app/operator/FileChooser.h"

namespace ruviri {

// An MFC filter ("Drawings (*.dxf;*.plt)|*.dxf;*.plt|All (*.*)|*.*||") as Qt's name filters
// ("Drawings (*.dxf *.plt)", "All (*)"). A description without a pattern part keeps its own
// text; an empty filter gives none.
QStringList QtNameFilters(const CString& mfcFilter);

// Shows the request as a modal Qt file dialog on the user-interface thread.
std::optional<CString> ShowQtFileDialog(const FileChooserRequest& request);

// Installs the dialogs as the document's file and folder choosers.
void InstallQtFileDialogs();

}  // namespace ruviri
