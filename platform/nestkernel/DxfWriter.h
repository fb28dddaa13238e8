#pragma once
// The frame of a DXF file written through dxflib: the header, the tables with the given layers,
// the model and paper space blocks, then the ENTITIES section, open for the caller's entities.
// The table and block writers serve every DXF the program writes.
#include <dxflib/dl_dxf.h>

#include <memory>
#include <string>
#include <vector>

namespace ZavaDivedevuz {

struct DxfLayer {
    std::string name;
    int aci = 7;
};

// One entry of the LTYPE table; a negative dash is a gap, 0 a dot.
struct DxfLinetypeEntry {
    std::string name;
    std::string description;
    std::vector<double> pattern;
};

// What the TABLES section holds. Each writer keeps the tables its files have always had: a table's
// declared size may differ from the entries written (readers take the entries).
struct DxfTables {
    bool viewport = true;  // the VPORT table
    std::vector<DxfLinetypeEntry> linetypes{{"CONTINUOUS", "Solid line", {}}};
    int linetypeCount = -1;  // the size the LTYPE table declares; -1: the number of entries
    bool layerTable = true;
    std::vector<DxfLayer> layers;  // dxflib writes nothing for a layer without a name
    int layerCount = -1;           // the size the LAYER table declares; -1: the number of layers
    bool styleTable = false;       // the text style inside a STYLE table of its own
    bool blockRecords = true;      // the BLOCK_RECORD table (not in R12)
    std::vector<std::string> namedBlockRecords;  // records after those of the two spaces
};

// The whole TABLES section, from its start to its end.
void WriteDxfTables(DL_Dxf& dxf, DL_WriterA& dw, const DxfTables& tables);
// The BLOCKS section: an empty block of each name.
void WriteDxfBlocks(DL_Dxf& dxf, DL_WriterA& dw, const std::vector<std::string>& names);

// Writes everything up to the entities; empty when the file cannot be made. Layer "0" comes
// first whether or not it is listed.
std::unique_ptr<DL_WriterA> BeginDxfEntities(DL_Dxf& dxf, const std::string& path, DL_Codes::version version,
                                             const std::vector<DxfLayer>& layers = {});
// Ends the entities section and the file.
void EndDxfEntities(DL_Dxf& dxf, DL_WriterA& dw, DL_Codes::version version);

}  // namespace ZavaDivedevuz
