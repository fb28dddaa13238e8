#pragma once
// Fills the document's hook that shows the image-processing dialog for an opened picture file.

// The left image panel's tracer, one per document, is made on first use with the document as
// owner and the recognition parameters loaded.
void InstallImageProcessDialog();
