#pragma once
// Helpers of the application tests: curves from point lists, a message box recorder and a card
// document with no jobs of its own.
#include <initializer_list>
#include <utility>
#include <vector>

#include "geometry/curve/CompoundCurve.h"
#include "machine/card/CardDocument.h"
#include "platform/mfc/MessageBox.h"

namespace app_test {

// A card document whose run-step jobs answer nothing; a test overrides the jobs it watches.
class StubCardDocument : public CCardDocument {
public:
    int ConvertGCodePath() override { return 1; }
    CCurveGroup* GetCurrentCurveGroup() override { return nullptr; }
    std::vector<CCompoundCurve*> GetCurrentCurves() override { return {}; }
    int GetCurveTypeCount() override { return 0; }
    CString GetCurveTypeName(int) override { return {}; }
    void RecognizeInnerOuter(const std::vector<CCompoundCurve*>&, bool) override {}
    bool IsOuterContour(CCompoundCurve*) override { return false; }
    bool HasPendingPartRecords() override { return false; }
};

// A curve with the vertices given (a closed one repeats its first point at the end) and a fresh box.
inline CCompoundCurve* MakeCurve(std::initializer_list<std::pair<double, double>> points, bool closed = false,
                                 int index = 0) {
    auto* curve = new CCompoundCurve;
    for (const auto& [x, y] : points) {
        curve->m_aVertices.Add(new CDot(x, y, 0.0));
    }
    if (closed && points.size() != 0) {
        curve->m_aVertices.Add(new CDot(points.begin()->first, points.begin()->second, 0.0));
    }
    curve->m_bClosed = closed ? 1 : 0;
    curve->m_iIndex = index;
    curve->m_bReady = 1;
    curve->GetBoundingRect(true);
    return curve;
}

// An axis-parallel rectangle as a closed curve.
inline CCompoundCurve* MakeRectangle(double minX, double minY, double maxX, double maxY, int index = 0) {
    return MakeCurve({{minX, minY}, {maxX, minY}, {maxX, maxY}, {minX, maxY}}, true, index);
}

inline std::vector<std::pair<double, double>> VerticesOf(const CCompoundCurve* curve) {
    std::vector<std::pair<double, double>> result;
    for (INT_PTR i = 0; i < curve->m_aVertices.GetSize(); ++i) {
        result.emplace_back(curve->m_aVertices[i]->m_dX, curve->m_aVertices[i]->m_dY);
    }
    return result;
}

// Records the texts of the message boxes shown while it lives, answering OK.
class MessageBoxRecorder {
public:
    MessageBoxRecorder() {
        m_previous = ruviri::SetMessageBoxHandler([this](const char* text, UINT, UINT) {
            m_texts.emplace_back(text != nullptr ? text : "");
            return IDOK;
        });
    }
    ~MessageBoxRecorder() { ruviri::SetMessageBoxHandler(m_previous); }
    MessageBoxRecorder(const MessageBoxRecorder&) = delete;
    MessageBoxRecorder& operator=(const MessageBoxRecorder&) = delete;

    const std::vector<std::string>& Texts() const { return m_texts; }
    void Clear() { m_texts.clear(); }

private:
    ruviri::MessageBoxHandler m_previous;
    std::vector<std::string> m_texts;
};

}  // namespace app_test
