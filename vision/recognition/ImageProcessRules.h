#pragma once
// The small rules the image-processing dialogs and the document's recognition pass share: the
// preview's blur kernel, the resolution and scale of traced curves, the clarity limit and the
// export paths.
#include <string>

// The Gaussian kernel of the preview: an even size is raised by one, a negative result becomes 1.
int PreviewBlurSize(int blur);
// Dots per inch of the picture: 0 (or less) means 300.
int PictureDpi(int resolution);
// Millimetres per view pixel of a picture held at clarityMax percent of its file resolution.
double ContourOutputScale(int resolution, int clarityMax);
// The clarity after the slider's release: never above the maximum, never below 1.
int SnapClarity(int clarity, int clarityMax);
// The export picture's path: ".jpg" appended when the file name has no extension.
std::string ExportImagePath(const std::string& chosen);
// The DXF beside the export picture: its path without the last four characters, plus ".dxf".
std::string ExportDxfPath(const std::string& imagePath);
