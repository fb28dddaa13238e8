#include "vision/calibration/CameraCalidGrid.h"

#include "base/Log.h"
#include "base/ProgramFolder.h"
#include "machine/card/NewMotionCard.h"
#include "machine/parameters/GlobalFunctions.h"
#include "platform/mfc/AtomicFile.h"

namespace {

bool ReadCornerLine(const CString& line, CCameraCalidPara& zone) {
    const struct {
        const char* key;
        CalidPoint2f CCameraCalidPara::*corner;
        bool isX;
    } keys[] = {
        {"m_pt_leftdown_x:", &CCameraCalidPara::m_pt_leftdown, true},
        {"m_pt_leftdown_y:", &CCameraCalidPara::m_pt_leftdown, false},
        {"m_pt_leftup_x:", &CCameraCalidPara::m_pt_leftup, true},
        {"m_pt_leftup_y:", &CCameraCalidPara::m_pt_leftup, false},
        {"m_pt_rightup_x:", &CCameraCalidPara::m_pt_rightup, true},
        {"m_pt_rightup_y:", &CCameraCalidPara::m_pt_rightup, false},
        {"m_pt_rightdown_x:", &CCameraCalidPara::m_pt_rightdown, true},
        {"m_pt_rightdown_y:", &CCameraCalidPara::m_pt_rightdown, false},
    };
    for (const auto& k : keys) {
        double value = 0.0;
        if (GetTaggedDouble(line, k.key, value)) {
            CalidPoint2f& point = zone.*k.corner;
            (k.isX ? point.x : point.y) = static_cast<float>(value);
            return true;
        }
    }
    return false;
}

}  // namespace

bool CCameraCalidPara::Read(CStdioFile& file) {
    CString line;
    for (;;) {
        if (!ReadLibraryLine(file, line)) {
            return false;
        }
        if (LineHasMarker(line, "FILESTART") || LineHasMarker(line, "CALIDZONEEND")) {
            continue;
        }
        if (LineHasMarker(line, "FILEEND")) {
            return false;
        }
        if (LineHasMarker(line, "CALIDZONEBEGIN")) {
            break;
        }
    }
    std::array<double, 9> buffer{};
    bool matrixComplete = false;
    while (ReadLibraryLine(file, line)) {
        if (ReadCornerLine(line, *this)) {
            continue;
        }
        bool matched = false;
        for (int element = 0; element < 9 && !matched; ++element) {
            CString key;
            key.Format("m_perspective_mat%d:", element);
            if (GetTaggedDouble(line, key, buffer[element])) {
                matched = true;
                // The matrix exists once its last element was read; later lines still change it.
                matrixComplete = matrixComplete || element == 8;
                if (matrixComplete) {
                    m_perspective_mat = buffer;
                }
            }
        }
        if (matched) {
            continue;
        }
        if (LineHasMarker(line, "CALIDZONEEND")) {
            return true;
        }
    }
    return false;
}

bool CCameraCalidPara::Write(CStdioFile& file) const {
    const std::array<double, 9> matrix = m_perspective_mat.value_or(std::array<double, 9>{});
    CString block;
    // Every value in the digits that read back to the same double: the perspective terms are about
    // 1e-6, and six decimals would move a mapped point by millimetres.
    block.Format(
        "CALIDZONEBEGIN\n"
        "m_pt_leftdown_x:%.17g\nm_pt_leftdown_y:%.17g\n"
        "m_pt_leftup_x:%.17g\nm_pt_leftup_y:%.17g\n"
        "m_pt_rightup_x:%.17g\nm_pt_rightup_y:%.17g\n"
        "m_pt_rightdown_x:%.17g\nm_pt_rightdown_y:%.17g\n",
        double(m_pt_leftdown.x), double(m_pt_leftdown.y), double(m_pt_leftup.x), double(m_pt_leftup.y),
        double(m_pt_rightup.x), double(m_pt_rightup.y), double(m_pt_rightdown.x), double(m_pt_rightdown.y));
    for (int element = 0; element < 9; ++element) {
        block.AppendFormat("m_perspective_mat%d:%.17g\n", element, matrix[element]);
    }
    block += "CALIDZONEEND\n\n";
    file.WriteString(block);
    return true;
}

std::string CaliParaFilePath() {
    return ruviri::ProgramFolder() + g_strParameterFolder + "CaliPara.cal";
}

void CCameraCalidGrid::ClearZones() {
    for (std::vector<CCameraCalidPara>& row : m_zones) {
        row.clear();
    }
    m_zones.clear();
}

void CCameraCalidGrid::Load() {
    Load(CaliParaFilePath());
}

void CCameraCalidGrid::Load(const std::string& path) {
    ClearZones();
    CStdioFile file;
    if (!file.Open(path.c_str(), CFile::modeRead | CFile::typeText)) {
        return;
    }
    CString line;
    if (ReadLibraryLine(file, line) && LineHasMarker(line, "FILESTART")) {
        while (ReadLibraryLine(file, line)) {
            if (GetTaggedDouble(line, "m_dstart_x:", m_dstart_x) ||
                GetTaggedDouble(line, "m_dstart_y:", m_dstart_y) ||
                GetTaggedDouble(line, "m_dsize_x:", m_dsize_x) ||
                GetTaggedDouble(line, "m_dsize_y:", m_dsize_y) ||
                GetTaggedInt(line, "m_icount_x:", m_icount_x)) {
                continue;
            }
            if (GetTaggedInt(line, "m_icount_y:", m_icount_y)) {
                break;
            }
        }
    }
    // In 64 bits: a count of -2147483648 must give no rows, not an overflow.
    const long long rows = static_cast<long long>(m_icount_x) - 1;
    const long long zonesPerRow = static_cast<long long>(m_icount_y) - 1;
    if (m_icount_x > kMaxGridCount || m_icount_y > kMaxGridCount ||
        (rows > 0 && zonesPerRow > 0 && rows * zonesPerRow > kMaxZoneCount)) {
        CString message;
        message.Format("CaliPara.cal refused: grid counts %d x %d are beyond any calibration grid",
                       m_icount_x, m_icount_y);
        WriteLog(message);
        file.Abort();
        return;
    }
    for (long long i = 0; i < rows; ++i) {
        std::vector<CCameraCalidPara> row;
        for (long long k = 0; k < zonesPerRow; ++k) {
            CCameraCalidPara zone;
            if (zone.Read(file)) {
                row.push_back(zone);
            }
        }
        m_zones.push_back(std::move(row));
    }
    file.Abort();
}

bool CCameraCalidGrid::Save() const {
    return Save(CaliParaFilePath());
}

bool CCameraCalidGrid::Save(const std::string& path) const {
    const ruviri::AtomicWriteResult result = ruviri::WriteFileAtomically(path, [&](CStdioFile& file) {
        CString header;
        header.Format(
            "FILESTART\nm_dstart_x:%.17g\nm_dstart_y:%.17g\nm_dsize_x:%.17g\nm_dsize_y:%.17g\nm_icount_x:%d\n"
            "m_icount_y:%d\n",
            m_dstart_x, m_dstart_y, m_dsize_x, m_dsize_y, m_icount_x, m_icount_y);
        file.WriteString(header);
        for (const std::vector<CCameraCalidPara>& row : m_zones) {
            for (const CCameraCalidPara& zone : row) {
                zone.Write(file);
            }
        }
        file.WriteString("FILEEND\n");
        return true;
    });
    return result.ok;
}
