#include "platform/nestkernel/DxfWriter.h"

namespace ZavaDivedevuz {

std::unique_ptr<DL_WriterA> BeginDxfEntities(DL_Dxf& dxf, const std::string& path, DL_Codes::version version,
                                             const std::vector<DxfLayer>& layers) {
    std::unique_ptr<DL_WriterA> writer(dxf.out(path.c_str(), version));
    if (!writer) {
        return writer;
    }
    DL_WriterA& dw = *writer;
    dxf.writeHeader(dw);
    dw.sectionEnd();
    dw.sectionTables();
    dxf.writeVPort(dw);
    dw.tableLinetypes(1);
    dxf.writeLinetype(dw, DL_LinetypeData("CONTINUOUS", "Solid line", 0, 0, 0.0));
    dw.tableEnd();
    std::vector<DxfLayer> all = {DxfLayer{"0", 7}};
    for (const DxfLayer& layer : layers) {
        if (layer.name != "0") {
            all.push_back(layer);
        }
    }
    dw.tableLayers(static_cast<int>(all.size()));
    for (const DxfLayer& layer : all) {
        dxf.writeLayer(dw, DL_LayerData(layer.name, 0), DL_Attributes("", layer.aci, 100, "CONTINUOUS", 1.0));
    }
    dw.tableEnd();
    dxf.writeStyle(dw, DL_StyleData("Standard", 0, 0.0, 1.0, 0.0, 0, 2.5, "txt", ""));
    dxf.writeView(dw);
    dxf.writeUcs(dw);
    dw.tableAppid(1);
    dw.tableAppidEntry(0x12);
    dw.dxfString(2, "ACAD");
    dw.dxfInt(70, 0);
    dw.tableEnd();
    dxf.writeDimStyle(dw, 1.0, 1.0, 1.0, 1.0, 1.0);
    if (version != DL_Codes::AC1009) {
        dxf.writeBlockRecord(dw);
        dw.tableEnd();
    }
    dw.sectionEnd();
    dw.sectionBlocks();
    for (const char* block : {"*Model_Space", "*Paper_Space"}) {
        dxf.writeBlock(dw, DL_BlockData(block, 0, 0.0, 0.0, 0.0));
        dxf.writeEndBlock(dw, block);
    }
    dw.sectionEnd();
    dw.sectionEntities();
    return writer;
}

void EndDxfEntities(DL_Dxf& dxf, DL_WriterA& dw, DL_Codes::version version) {
    dw.sectionEnd();
    if (version != DL_Codes::AC1009) {
        dxf.writeObjects(dw);
        dxf.writeObjectsEnd(dw);
    }
    dw.dxfEOF();
    dw.close();
}

}  // namespace ZavaDivedevuz
