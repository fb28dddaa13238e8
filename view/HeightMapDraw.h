#pragma once
// The height map's drawing in the current OpenGL context: the grid with its heights exaggerated
// ten times downward from the highest point, stippled grid lines and points coloured from red
// (highest) to blue (lowest). An empty map draws nothing.
class CHeightMap;

void DrawHeightMap(const CHeightMap& map);
