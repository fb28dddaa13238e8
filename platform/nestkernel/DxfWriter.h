#pragma once
// The frame of a DXF file written through dxflib: the header, the tables with the given layers,
// the model and paper space blocks, then the ENTITIES section, open for the caller's entities.
#include <dxflib/dl_dxf.h>

#include <memory>
#include <string>
#include <vector>

namespace ZavaDivedevuz {

struct DxfLayer {
    std::string name;
    int aci = 7;
};

// Writes everything up to the entities; empty when the file cannot be made. Layer "0" comes
// first whether or not it is listed.
std::unique_ptr<DL_WriterA> BeginDxfEntities(DL_Dxf& dxf, const std::string& path, DL_Codes::version version,
                                             const std::vector<DxfLayer>& layers = {});
// Ends the entities section and the file.
void EndDxfEntities(DL_Dxf& dxf, DL_WriterA& dw, DL_Codes::version version);

}  // namespace ZavaDivedevuz
