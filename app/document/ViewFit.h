#pragma once
// The arithmetic of fitting the main view: the zoom and pan that show the drawing, or the
// machine table, in a client area of W x H pixels at the view's display rotation.

struct ViewFit {
    // false for a rotation other than 0, 90, 180 or 270, or a client without area: leave the view
    bool valid = false;
    double zoom = 0.0;
    double panX = 0.0;
    double panY = 0.0;
};

// Fills 90 % of the client in the tighter direction with the box minX..maxX, minY..maxY; a size
// below 0.01 mm counts as 0.01.
ViewFit FitDrawingToView(double minX, double maxX, double minY, double maxY, double width, double height,
                         double rotation);

// Shows a table of sizeX x sizeY mm (each at least 0.01) with its own pan rule.
ViewFit FitTableToView(double sizeX, double sizeY, double width, double height, double rotation);
