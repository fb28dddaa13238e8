// The job written for other programs: HPGL pen moves, and a DXF drawing (R2000) through dxflib
// with one layer per curve name or per tool type of the heads.
#include "io/export/DocumentExport.h"

#include <dxflib/dl_dxf.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <boost/make_shared.hpp>
#include <cmath>
#include <cstdio>
#include <memory>
#include <random>
#include <string_view>

#include "base/LangTable.h"
#include "geometry/settings/ProcessNames.h"
#include "io/export/DxfExport.h"
#include "platform/mfc/AtomicFile.h"
#include "platform/nestkernel/DxfWriter.h"

namespace {

constexpr int kTextCannotWrite = 1845;

// The language text with the file and the reason in place of its two %s (the table's text is
// never used as a printf format).
CString CannotWriteText(const std::string& path, const std::string& reason) {
    std::string text = GetLangText(kTextCannotWrite).GetString();
    // The path goes in first and the reason second. A text with too few %s still shows both
    // values: "Cannot write %s" becomes "Cannot write a.dxf" followed by a blank and the reason.
    for (const std::string* value : {&path, &reason}) {
        const size_t at = text.find("%s");
        if (at == std::string::npos) {
            text += " " + *value;
        } else {
            text.replace(at, 2, *value);
        }
    }
    return CString(text.c_str());
}

// The machine's tool type of the head; -1 outside the heads.
int ToolOfHead(int head, const DocumentDxfSettings& settings) {
    if (head < 0 || head >= settings.HeadCount()) {
        return -1;
    }
    return settings.headTools[static_cast<size_t>(head)];
}

}  // namespace

// The file starts with IN and SP1, then each curve writes its own moves in array order. A failure
// returns false and is reported once: into error when the caller passes one, otherwise in a
// message box.
bool WriteHpglFile(const CString& path, const CCompoundCurveArray& curves, bool write, bool unused,
                   CString* error) {
    const ruviri::AtomicWriteResult result =
        ruviri::WriteFileAtomically(path.GetString(), [&](CStdioFile& file) {
            file.WriteString("IN;\n");
            file.WriteString("SP1;\n");
            for (INT_PTR i = 0; i < curves.GetSize(); ++i) {
                curves[i]->WriteHpgl(&file, write ? 1 : 0, unused ? 1 : 0);
            }
            return true;
        });
    if (!result) {
        const CString message = CannotWriteText(path.GetString(), result.error);
        if (error != nullptr) {
            *error = message;
        } else {
            AfxMessageBox(message);
        }
        return false;
    }
    return true;
}

// Has two outcomes that leave curves in different states. When the layers follow the heads, the
// whole list is appended as one group and curves keeps its content; otherwise one group per layer
// name is appended and curves is emptied. The pointers are only copied, so the groups do not own
// the curves.
void GroupCurvesForDxf(std::vector<CCompoundCurve*>& curves,
                       std::vector<std::vector<CCompoundCurve*>>& groups,
                       const DocumentDxfSettings& settings) {
    std::vector<std::string> names;
    for (const CCompoundCurve* curve : curves) {
        // One curve on a head is enough to keep all curves together. Nothing has been added to
        // groups at this point, and the names gathered so far are dropped.
        if (!settings.printerLayers && curve->m_nLayer >= 0 && curve->m_nLayer < settings.HeadCount()) {
            groups.push_back(curves);
            return;
        }
        names.emplace_back(curve->m_strLayer.GetString());
    }
    // Sorting comes first because unique only removes equal neighbours. The names "b", "a", "b"
    // become "a", "b", and so give two groups.
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    // Groups the caller already holds stay in front; the new ones are addressed relative to this
    // index.
    const size_t first = groups.size();
    groups.resize(first + names.size());
    for (CCompoundCurve* curve : curves) {
        const auto found = std::find(names.begin(), names.end(), std::string(curve->m_strLayer.GetString()));
        const size_t position = static_cast<size_t>(found - names.begin());
        // An empty name sorts before all others, so its position is 0 and the curve is renamed
        // "TEMP_NAME_0". The names list itself keeps the empty entry, so further curves without a
        // name still find it and land in the same group.
        if (found->empty()) {
            curve->m_strLayer.Format("TEMP_NAME_%d", static_cast<int>(position));
        }
        groups[first + position].push_back(curve);
    }
    curves.clear();
}

CString ToolLayerName(const CCompoundCurve* curve, const DocumentDxfSettings& settings) {
    if (curve == nullptr) {
        return CString("N/A");
    }
    // m_iPathParam1 is the router flag of the curve. A tool type the name table does not cover
    // gives "N/A", so no entity lands on a layer without a name.
    const int tool = ToolOfHead(curve->m_nLayer, settings);
    // Only curves on a head are tested. If the table had 10 names, tool types -1 to 8 would go on
    // to GetProcessName, and 9 would get the first name of the table.
    if (curve->m_nLayer >= 0 && curve->m_nLayer < settings.HeadCount() &&
        (tool < -1 || tool > kProcessNameCount - 2)) {
        return g_strProcessNames[0];
    }
    return GetProcessName(curve->m_nLayer, tool, curve->m_iPathParam1);
}

namespace {

// The file dxflib writes goes to a temporary name beside the target and is renamed into place
// only once dxflib closed it and it reached the disk.
class DxfTarget {
public:
    explicit DxfTarget(std::string path) : m_path(std::move(path)) {
        std::random_device seed;
        // The temporary name only adds a suffix to the target path, so both lie in the same
        // directory and the rename does not have to cross file systems. The random number makes it
        // unlikely that two exports share a name.
        m_temporary = m_path + ".tmp" + std::to_string(seed() % 1000000u);
    }
    ~DxfTarget() {
        // Without a successful Commit the temporary file is removed, so a failed export leaves an
        // existing target as it was.
        if (!m_done) {
            std::remove(m_temporary.c_str());
        }
    }
    DxfTarget(const DxfTarget&) = delete;
    DxfTarget& operator=(const DxfTarget&) = delete;

    const std::string& Temporary() const { return m_temporary; }

    // Call this only after the dxflib writer has closed the file. The flush comes before the
    // rename, because otherwise a power loss could leave the final name pointing at incomplete
    // data. The rename replaces an existing target in one step, and only then is the destructor's
    // clean-up switched off.
    bool Commit(std::string& reason) {
        // dxflib has closed its own stream, so the file is opened again just to get a descriptor
        // for fsync, which flushes the file's data whichever descriptor wrote it.
        const int fd = ::open(m_temporary.c_str(), O_RDONLY);
        if (fd < 0 || ::fsync(fd) != 0) {
            reason = "the written file cannot be flushed";
            if (fd >= 0) {
                ::close(fd);
            }
            return false;
        }
        ::close(fd);
        if (std::rename(m_temporary.c_str(), m_path.c_str()) != 0) {
            reason = "the written file cannot be renamed into place";
            return false;
        }
        m_done = true;
        return true;
    }

private:
    std::string m_path;
    std::string m_temporary;
    bool m_done = false;
};

void WriteArcItem(DL_Dxf& dxf, DL_WriterA& dw, const ZavaDivedevuz::ArcItem& arc,
                  const DL_Attributes& attributes) {
    const ZavaDivedevuz::Point2D centre = arc.GetCenterPoint();
    const DxfArcAngles angles = DxfArcRule(arc.GetStartAngle(), arc.GetSweepAngle());
    if (angles.circle) {
        dxf.writeCircle(dw, DL_CircleData(centre.X(), centre.Y(), 0.0, arc.GetRadius()), attributes);
    } else {
        dxf.writeArc(dw, DL_ArcData(centre.X(), centre.Y(), 0.0, arc.GetRadius(), angles.a1, angles.a2),
                     attributes);
    }
}

// Picks one of three forms. A curve flagged as a circle becomes a CIRCLE around the centre of its
// box, a curve of at most one geometry item becomes single entities, and anything longer becomes
// one POLYLINE whose arcs are written as bulges.
void WriteCurve(DL_Dxf& dxf, DL_WriterA& dw, CCompoundCurve* curve, const std::string& layer) {
    using namespace ZavaDivedevuz;
    // Colour 256 and width -1 are the DXF by-layer values, so the entity takes its look from its
    // layer.
    const DL_Attributes attributes(layer, 256, -1, "BYLAYER", 1.0);
    if (curve->m_bCircle != 0) {
        const CPoint3D centre = curve->m_box.GetCenterPoint();
        dxf.writeCircle(dw, DL_CircleData(centre.m_dX, centre.m_dY, 0.0, curve->m_dRadius), attributes);
        return;
    }
    auto items = boost::make_shared<GeomItemList>();
    curve->ToGeomItems(items, 0.1);
    const size_t n = items->size();
    if (n <= 1) {
        for (size_t i = 0; i < n; ++i) {
            const GeomItem& item = *items->at(i);
            if (item.GetType() == GeomItem::kLine) {
                const Point2D s = item.GetStartPoint();
                const Point2D e = item.GetEndPoint();
                dxf.writeLine(dw, DL_LineData(s.X(), s.Y(), 0.0, e.X(), e.Y(), 0.0), attributes);
            } else if (const auto* arc = dynamic_cast<const ArcItem*>(&item)) {
                if (arc->IsCircle()) {
                    const Point2D c = arc->GetCenterPoint();
                    dxf.writeCircle(dw, DL_CircleData(c.X(), c.Y(), 0.0, arc->GetRadius()), attributes);
                } else {
                    WriteArcItem(dxf, dw, *arc, attributes);
                }
            }
        }
        const CDotArray& v = curve->m_aVertices;
        // Each pair of neighbouring vertices gives one line; with fewer than two vertices nothing
        // is written.
        for (INT_PTR i = 0; i + 1 < v.GetSize(); ++i) {
            dxf.writeLine(
                dw, DL_LineData(v[i]->GetX(), v[i]->GetY(), 0.0, v[i + 1]->GetX(), v[i + 1]->GetY(), 0.0),
                attributes);
        }
        return;
    }
    const bool closed = curve->m_bClosed != 0;
    // In a closed polyline the last item runs back to the first vertex, so the items' start points
    // are enough. A closed square of four lines has 4 vertices, while an open path of three lines
    // needs 3 + 1 = 4.
    const int count = static_cast<int>(closed ? n : n + 1);
    dxf.writePolyline(dw, DL_PolylineData(count, 0, 0, closed ? 1 : 0), attributes);
    for (size_t i = 0; i < n; ++i) {
        const GeomItem& item = *items->at(i);
        const Point2D s = item.GetStartPoint();
        double bulge = 0.0;
        if (const auto* arc = dynamic_cast<const ArcItem*>(&item)) {
            // A DXF bulge is the tangent of a quarter of the sweep angle, and its sign gives the
            // direction. A half circle (sweep pi) gives 1, a quarter circle about 0.414, and a
            // straight line keeps 0. It belongs to the segment that starts at this vertex.
            bulge = std::tan(arc->GetSweepAngle() / 4.0);
        }
        dxf.writeVertex(dw, DL_VertexData(s.X(), s.Y(), 0.0, bulge));
    }
    if (!closed) {
        // The end of the last item is no item's start, so an open polyline needs it as an extra
        // vertex. No segment starts there, hence the bulge of 0.
        const Point2D e = items->at(n - 1)->GetEndPoint();
        dxf.writeVertex(dw, DL_VertexData(e.X(), e.Y(), 0.0, 0.0));
    }
    dxf.writePolylineEnd(dw);
}

// Declared ahead because WriteDocumentDxf calls it twice before its definition further down.
void WriteDocumentDxfBody(DL_Dxf& dxf, DL_WriterA& dw,
                          const std::vector<std::vector<CCompoundCurve*>>& groups,
                          const DocumentDxfSettings& settings, bool toolLayers, unsigned long seed);

// A layer name as a DXF table may hold it: the characters symbol names must not contain
// (< > / \ " : ; ? * | = `) become "_", so "N/A" is written "N_A".
std::string DxfSymbolName(std::string name) {
    for (char& c : name) {
        if (std::string_view("<>/\\\":;?*|=`").find(c) != std::string_view::npos) {
            c = '_';
        }
    }
    return name;
}

// The OBJECTS section: the root dictionary and what it names, each object with its owner (330),
// so a strict reader finds every owner it expects. The handles below 0x30 are those the block
// records of the model and paper spaces point to (their layouts) and dxflib's own; the variable
// dictionary and its entries take handles of the writer's counter.
void WriteObjectsSection(DL_WriterA& dw) {
    // getNextHandle only reads the counter. The three numbers are worked out in advance because
    // the root dictionary names the first one long before that object is written, so nothing in
    // between may take a handle from the counter.
    const unsigned long variables = dw.getNextHandle();
    const unsigned long dimAssoc = variables + 1;
    const unsigned long hideText = variables + 2;
    dw.sectionObjects();
    // A handle at or above the counter's is the counter's next one: taking it moves the counter on.
    auto object = [&](const char* type, unsigned long handle, unsigned long owner) {
        dw.dxfString(0, type);
        // For counter handles the argument only chooses this branch; the number written is the
        // counter's own. The objects must therefore be written in the order variables, dimAssoc,
        // hideText. With the counter at 0x60 they get 60, 61 and 62, and another order would break
        // the references between them.
        if (handle >= variables) {
            dw.handle();
        } else {
            dw.dxfHex(5, static_cast<int>(handle));
        }
        dw.dxfHex(330, static_cast<int>(owner));
    };
    // Writes the object's head and then a name (3) and handle (350) pair per entry. It writes no
    // end mark, so a caller may add further groups to the same object straight afterwards.
    auto dictionary = [&](const char* type, unsigned long handle, unsigned long owner,
                          std::initializer_list<std::pair<const char*, unsigned long>> entries) {
        object(type, handle, owner);
        dw.dxfString(100, "AcDbDictionary");
        dw.dxfInt(281, 1);
        for (const auto& [name, entry] : entries) {
            dw.dxfString(3, name);
            dw.dxfHex(350, static_cast<int>(entry));
        }
    };
    // The root dictionary has no owner, so its owner handle is 0. Each of the six handles it lists
    // has its object written further down; an entry added here needs its object there as well.
    dw.dxfString(0, "DICTIONARY");
    dw.dxfHex(5, 0xC);
    dw.dxfString(330, "0");
    dw.dxfString(100, "AcDbDictionary");
    dw.dxfInt(281, 1);
    for (const auto& [name, entry] : {std::pair<const char*, unsigned long>{"ACAD_GROUP", 0xD},
                                      {"ACAD_LAYOUT", 0x1A},
                                      {"ACAD_MLINESTYLE", 0x17},
                                      {"ACAD_PLOTSETTINGS", 0x19},
                                      {"ACAD_PLOTSTYLENAME", 0xE},
                                      {"AcDbVariableDictionary", variables}}) {
        dw.dxfString(3, name);
        dw.dxfHex(350, static_cast<int>(entry));
    }
    dictionary("DICTIONARY", 0xD, 0xC, {});
    dictionary("ACDBDICTIONARYWDFLT", 0xE, 0xC, {{"Normal", 0xF}});
    // These two groups still belong to the dictionary just opened, so they must follow it
    // directly. 340 names the default entry, the same placeholder F that "Normal" points to.
    dw.dxfString(100, "AcDbDictionaryWithDefault");
    dw.dxfHex(340, 0xF);
    object("ACDBPLACEHOLDER", 0xF, 0xE);
    dictionary("DICTIONARY", 0x17, 0xC, {{"Standard", 0x18}});
    object("MLINESTYLE", 0x18, 0x17);
    dw.dxfString(100, "AcDbMlineStyle");
    dw.dxfString(2, "Standard");
    dw.dxfInt(70, 0);
    dw.dxfString(3, "");
    dw.dxfInt(62, 256);
    dw.dxfReal(51, 90.0);
    dw.dxfReal(52, 90.0);
    // The number of line elements, which has to match the offsets in the loop below.
    dw.dxfInt(71, 2);
    for (double offset : {0.5, -0.5}) {
        dw.dxfReal(49, offset);
        dw.dxfInt(62, 256);
        dw.dxfString(6, "BYLAYER");
    }
    dictionary("DICTIONARY", 0x19, 0xC, {});
    // The handles must equal those of the layout table below, where each of the three objects is
    // written.
    dictionary("DICTIONARY", 0x1A, 0xC, {{"Layout1", 0x1E}, {"Layout2", 0x26}, {"Model", 0x22}});
    // The layouts with the block record each belongs to: paper space 1B, model space 1F and the
    // second paper space 23 (the records dxflib writes).
    struct Layout {
        unsigned long handle;
        const char* name;
        int flags;
        int order;
        double limitX;
        double limitY;
        unsigned long blockRecord;
    };
    for (const Layout& layout : {Layout{0x1E, "Layout1", 688, 1, 420.0, 297.0, 0x1B},
                                 Layout{0x22, "Model", 1712, 0, 12.0, 9.0, 0x1F},
                                 Layout{0x26, "Layout2", 688, 2, 12.0, 9.0, 0x23}}) {
        object("LAYOUT", layout.handle, 0x1A);
        dw.dxfString(100, "AcDbPlotSettings");
        dw.dxfString(1, "");
        dw.dxfString(2, "none_device");
        dw.dxfString(4, "");
        dw.dxfString(6, "");
        for (int code : {40, 41, 42, 43, 44, 45, 46, 47, 48, 49, 140, 141}) {
            dw.dxfReal(code, 0.0);
        }
        dw.dxfReal(142, 1.0);
        dw.dxfReal(143, 1.0);
        dw.dxfInt(70, layout.flags);
        dw.dxfInt(72, 0);
        dw.dxfInt(73, 0);
        // Order 0 is the model layout; the two paper layouts take the other value, here and in
        // group 75.
        dw.dxfInt(74, layout.order == 0 ? 0 : 5);
        dw.dxfString(7, "");
        dw.dxfInt(75, layout.order == 0 ? 0 : 16);
        dw.dxfReal(147, 1.0);
        dw.dxfReal(148, 0.0);
        dw.dxfReal(149, 0.0);
        dw.dxfString(100, "AcDbLayout");
        dw.dxfString(1, layout.name);
        dw.dxfInt(70, 1);
        dw.dxfInt(71, layout.order);
        dw.coord(10, 0.0, 0.0);
        dw.coord(11, layout.limitX, layout.limitY);
        dw.coord(12, 0.0, 0.0, 0.0);
        // A minimum of 1e20 above a maximum of -1e20 stands for extents that hold nothing yet.
        // Only Layout1, with order 1, gets it; the other two get zeros.
        const double extent = layout.order == 1 ? 1e20 : 0.0;
        dw.coord(14, extent, extent, extent);
        dw.coord(15, -extent, -extent, -extent);
        dw.dxfReal(146, 0.0);
        dw.coord(13, 0.0, 0.0, 0.0);
        dw.coord(16, 1.0, 0.0, 0.0);
        dw.coord(17, 0.0, 1.0, 0.0);
        dw.dxfInt(76, 0);
        // This second 330 belongs to the AcDbLayout part and ties the layout to its block record;
        // the first one, written by object, names the owning dictionary.
        dw.dxfHex(330, static_cast<int>(layout.blockRecord));
    }
    dictionary("DICTIONARY", variables, 0xC, {{"DIMASSOC", dimAssoc}, {"HIDETEXT", hideText}});
    // Keep DIMASSOC before HIDETEXT, since each takes the counter's next handle and the dictionary
    // above already refers to them in that order.
    for (const auto& [handle, value] :
         {std::pair<unsigned long, const char*>{dimAssoc, "1"}, {hideText, "2"}}) {
        object("DICTIONARYVAR", handle, variables);
        dw.dxfString(100, "DictionaryVariables");
        dw.dxfInt(280, 0);
        dw.dxfString(1, value);
    }
    dw.sectionEnd();
}

}  // namespace

// Returns 1 once the finished file stands under its final name, and 0 on failure. Unlike
// WriteHpglFile it shows no message box, so a caller that passes no error text learns only of the
// 0.
int WriteDocumentDxf(const std::string& path, const std::vector<std::vector<CCompoundCurve*>>& groups,
                     const DocumentDxfSettings& settings, CString* error) {
    // A single group without printer layers selects layers by tool type. That also covers curves
    // off the heads that all share one layer name.
    const bool toolLayers = groups.size() == 1 && !settings.printerLayers;
    DxfTarget target(path);
    DL_Dxf dxf;
    std::unique_ptr<DL_WriterA> writer(dxf.out(target.Temporary().c_str(), DL_Codes::AC1015));
    if (!writer) {
        if (error != nullptr) {
            *error = CannotWriteText(path, "the file cannot be created");
        }
        return 0;
    }
    // Two passes: the first, into nothing, finds how many handles the drawing takes, so the
    // header's $HANDSEED lies above every one of them, as readers that add to the drawing expect.
    unsigned long seed = 0;
    {
        // The counting pass has its own DL_Dxf and writer, so its handles do not move the counter
        // of the real drawing. If the sink cannot be opened, the seed stays 0 and the drawing is
        // still written.
        DL_Dxf counting;
        std::unique_ptr<DL_WriterA> sink(counting.out("/dev/null", DL_Codes::AC1015));
        if (sink) {
            WriteDocumentDxfBody(counting, *sink, groups, settings, toolLayers, 0);
            // The next free number after the complete drawing lies above every number the counter
            // has given out.
            seed = sink->getNextHandle();
            sink->close();
        }
    }
    WriteDocumentDxfBody(dxf, *writer, groups, settings, toolLayers, seed);
    // The writer has to be gone before Commit, so that no buffered text is outstanding when the
    // file is flushed and renamed.
    writer.reset();
    std::string reason;
    if (!target.Commit(reason)) {
        if (error != nullptr) {
            *error = CannotWriteText(path, reason);
        }
        return 0;
    }
    return 1;
}

namespace {

// Writes the sections in order: header, tables, blocks, entities, objects. It runs twice for one
// export and must take the same number of handles each time, so it may not depend on state that
// the first pass changes. The seed only alters the header's text and shifts no handle.
void WriteDocumentDxfBody(DL_Dxf& dxf, DL_WriterA& dw,
                          const std::vector<std::vector<CCompoundCurve*>>& groups,
                          const DocumentDxfSettings& settings, bool toolLayers, unsigned long seed) {
    dw.sectionHeader();
    dw.dxfString(9, "$ACADVER");
    dw.dxfString(1, "AC1015");
    dw.dxfString(9, "$HANDSEED");
    dw.dxfHex(5, static_cast<int>(seed));
    dw.sectionEnd();
    using namespace ZavaDivedevuz;
    DxfTables tables;
    // Entries the structure may already hold are dropped, so the table contains just the types of
    // DxfLinetypes.
    tables.linetypes.clear();
    for (const DxfLinetype& type : DxfLinetypes()) {
        tables.linetypes.push_back(DxfLinetypeEntry{type.name, type.description, type.pattern});
    }
    if (toolLayers) {
        tables.layerCount = kProcessNameCount;
        // All process names go into the table, whether or not a curve uses them, so the layers
        // need not be collected from the curves first.
        for (int p = 0; p < kProcessNameCount; ++p) {
            tables.layers.push_back(DxfLayer{DxfSymbolName(g_strProcessNames[p].GetString()), p});
        }
    } else {
        // The table is sized by the groups; a group without curves has no layer.
        tables.layerCount = static_cast<int>(groups.size());
        // The second value comes from the group's index and repeats after 15 groups: index 14
        // gives 14, 15 gives 0 and 16 gives 1. Empty groups count in the index although they add
        // no layer.
        for (size_t k = 0; k < groups.size(); ++k) {
            if (!groups[k].empty()) {
                // The first curve can speak for the whole group, because GroupCurvesForDxf puts
                // only curves of equal name together.
                tables.layers.push_back(DxfLayer{DxfSymbolName(groups[k].front()->m_strLayer.GetString()),
                                                 static_cast<int>(k % 15)});
            }
        }
    }
    tables.styleTable = true;
    // The two names must also appear in the block list passed to WriteDxfBlocks, so that each
    // record has its block.
    tables.namedBlockRecords = {"myblock1", "myblock2"};
    WriteDxfTables(dxf, dw, tables);
    WriteDxfBlocks(dxf, dw, {"*Model_Space", "*Paper_Space", "*Paper_Space0", "myblock1", "myblock2"});

    dw.sectionEntities();
    if (toolLayers) {
        for (CCompoundCurve* curve : groups.front()) {
            // Curves with m_bUsed set are left out of the drawing, here and in the branch by
            // groups.
            if (curve->m_bUsed == 0) {
                // The name passes through DxfSymbolName just as in the layer table. Without that
                // an entity would refer to "N/A" while the table holds "N_A".
                WriteCurve(dxf, dw, curve, DxfSymbolName(ToolLayerName(curve, settings).GetString()));
            }
        }
    } else {
        for (const std::vector<CCompoundCurve*>& group : groups) {
            // An empty group has no first curve to take the layer name from, so front must not be
            // reached.
            if (group.empty()) {
                continue;
            }
            const std::string layer = DxfSymbolName(group.front()->m_strLayer.GetString());
            for (CCompoundCurve* curve : group) {
                if (curve->m_bUsed == 0) {
                    WriteCurve(dxf, dw, curve, layer);
                }
            }
        }
    }
    dw.sectionEnd();
    // Comes after the entities, because it reads the counter at its start and takes the last three
    // handles of the drawing.
    WriteObjectsSection(dw);
    dw.dxfEOF();
    dw.close();
}

}  // namespace
