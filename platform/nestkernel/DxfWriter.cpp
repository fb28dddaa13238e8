/*
 * Writes the frame of a DXF file through dxflib in section order: header, tables, blocks,
 * entities, then objects. BeginDxfEntities opens the file, runs the table and block writers and
 * hands back a writer that stands inside the entities section. The caller adds its entities
 * through that writer, then passes it with the same version to EndDxfEntities, which closes the
 * section and the file.
 */
#include "platform/nestkernel/DxfWriter.h"

#include <cmath>

namespace ZavaDivedevuz {

void WriteDxfTables(DL_Dxf& dxf, DL_WriterA& dw, const DxfTables& tables) {
    dw.sectionTables();
    if (tables.viewport) {
        dxf.writeVPort(dw);
    }
    dw.tableLinetypes(tables.linetypeCount >= 0 ? tables.linetypeCount
                                                : static_cast<int>(tables.linetypes.size()));
    for (const DxfLinetypeEntry& type : tables.linetypes) {
        // dxflib takes the pattern by a pointer it does not write through.
        std::vector<double> pattern = type.pattern;
        // The table entry carries the total pattern length. Gaps count too but are stored
        // negative, so absolute values are summed: {5, -2} gives 7, an empty pattern 0.
        double length = 0.0;
        for (double dash : pattern) {
            length += std::fabs(dash);
        }
        dxf.writeLinetype(
            dw, DL_LinetypeData(type.name, type.description, 0, static_cast<int>(pattern.size()), length,
                                pattern.empty() ? nullptr : pattern.data()));
    }
    dw.tableEnd();
    if (tables.layerTable) {
        dw.tableLayers(tables.layerCount >= 0 ? tables.layerCount : static_cast<int>(tables.layers.size()));
        for (const DxfLayer& layer : tables.layers) {
            dxf.writeLayer(dw, DL_LayerData(layer.name, 0),
                           DL_Attributes("", layer.aci, 100, "CONTINUOUS", 1.0));
        }
        dw.tableEnd();
    }
    if (tables.styleTable) {
        dw.tableStyle(1);
    }
    dxf.writeStyle(dw, DL_StyleData("Standard", 0, 0.0, 1.0, 0.0, 0, 2.5, "txt", ""));
    if (tables.styleTable) {
        dw.tableEnd();
    }
    dxf.writeView(dw);
    dxf.writeUcs(dw);
    dw.tableAppid(1);
    dw.tableAppidEntry(0x12);
    dw.dxfString(2, "ACAD");
    dw.dxfInt(70, 0);
    dw.tableEnd();
    dxf.writeDimStyle(dw, 1.0, 1.0, 1.0, 1.0, 1.0);
    if (tables.blockRecords) {
        dxf.writeBlockRecord(dw);
        for (const std::string& name : tables.namedBlockRecords) {
            dxf.writeBlockRecord(dw, name);
        }
        dw.tableEnd();
    }
    dw.sectionEnd();
}

void WriteDxfBlocks(DL_Dxf& dxf, DL_WriterA& dw, const std::vector<std::string>& names) {
    dw.sectionBlocks();
    for (const std::string& block : names) {
        dxf.writeBlock(dw, DL_BlockData(block, 0, 0.0, 0.0, 0.0));
        dxf.writeEndBlock(dw, block);
    }
    dw.sectionEnd();
}

std::unique_ptr<DL_WriterA> BeginDxfEntities(DL_Dxf& dxf, const std::string& path, DL_Codes::version version,
                                             const std::vector<DxfLayer>& layers) {
    std::unique_ptr<DL_WriterA> writer(dxf.out(path.c_str(), version));
    if (!writer) {
        return writer;
    }
    DL_WriterA& dw = *writer;
    dxf.writeHeader(dw);
    // dxflib leaves the header section open after writeHeader so that variables can be added; it
    // must be closed before the tables start.
    dw.sectionEnd();
    DxfTables tables;
    tables.layers = {DxfLayer{"0", 7}};
    for (const DxfLayer& layer : layers) {
        // Layer "0" is already first with colour 7, so a listed one is dropped, its colour with
        // it, to avoid a duplicate entry.
        if (layer.name != "0") {
            tables.layers.push_back(layer);
        }
    }
    tables.blockRecords = version != DL_Codes::AC1009;
    WriteDxfTables(dxf, dw, tables);
    WriteDxfBlocks(dxf, dw, {"*Model_Space", "*Paper_Space"});
    dw.sectionEntities();
    return writer;
}

void EndDxfEntities(DL_Dxf& dxf, DL_WriterA& dw, DL_Codes::version version) {
    dw.sectionEnd();
    // An R12 file gets no OBJECTS section, in step with the block record choice in
    // BeginDxfEntities.
    if (version != DL_Codes::AC1009) {
        dxf.writeObjects(dw);
        dxf.writeObjectsEnd(dw);
    }
    dw.dxfEOF();
    dw.close();
}

}  // namespace ZavaDivedevuz
