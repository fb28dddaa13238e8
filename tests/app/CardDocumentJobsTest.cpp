// The document's side of the motion card's job steps: the curve group a run cuts, the curves the
// cut order's direction rule visits, the curve types, the contour tests and the pending part
// records that hold a frame trace back.
#include <gtest/gtest.h>

#include "app/RuviRIDoc.h"
#include "tests/app/AppTestSupport.h"

using namespace app_test;

namespace {

// Calls the document through its CCardDocument base, which link() hands out, and compares the
// answers with the document's own arrays and page pointer. Curves enter through Add, which fills
// the curve list alone, so a case that needs a page calls RebuildPages afterwards.
class CardDocumentJobs : public ::testing::Test {
protected:
    CCompoundCurve* Add(CCompoundCurve* curve) {
        curve->m_iIndex = static_cast<int>(m_doc.m_arrCurves.GetSize());
        curve->m_pDoc = &m_doc;
        m_doc.m_arrCurves.Add(curve);
        return curve;
    }

    CRuviRIDoc m_doc;
    CCardDocument& link() { return m_doc; }
};

TEST_F(CardDocumentJobs, TheRunCutsTheCurrentPageAndTheDirectionRuleVisitsTheLiveCurves) {
    EXPECT_EQ(link().GetCurrentCurveGroup(), nullptr);
    CCompoundCurve* live = Add(MakeRectangle(0, 0, 10, 10));
    CCompoundCurve* gone = Add(MakeRectangle(20, 0, 30, 10));
    // A nonzero m_bUsed marks a deleted curve, so of the two only live may come back from
    // GetCurrentCurves.
    gone->m_bUsed = 1;
    m_doc.RebuildPages();
    CCurveGroup* group = link().GetCurrentCurveGroup();
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group, m_doc.m_pCurPage);
    EXPECT_EQ(link().GetCurrentCurves(), (std::vector<CCompoundCurve*>{live}));
}

TEST_F(CardDocumentJobs, TheContourTestsFollowTheRecognisedOuterFlags) {
    CCompoundCurve* outer = Add(MakeRectangle(0, 0, 100, 100));
    CCompoundCurve* hole = Add(MakeRectangle(10, 10, 20, 20));
    link().RecognizeInnerOuter({outer, hole}, false);
    EXPECT_TRUE(link().IsOuterContour(outer));
    EXPECT_FALSE(link().IsOuterContour(hole));
    // A null curve is accepted and counts as not outer.
    EXPECT_FALSE(link().IsOuterContour(nullptr));
}

TEST_F(CardDocumentJobs, PartRecordsOfAnArrayOrSheetJobHoldAFrameTraceBack) {
    EXPECT_FALSE(link().HasPendingPartRecords());
    // The part does not go through Add, so the case keeps ownership; each list is cleared before
    // the delete so that the document holds no dangling pointer.
    CCompoundCurve* part = MakeRectangle(0, 0, 10, 10);
    m_doc.m_vecSheetParts.push_back(part);
    EXPECT_TRUE(link().HasPendingPartRecords());
    m_doc.m_vecSheetParts.clear();
    m_doc.m_vecArrayParts.push_back(part);
    EXPECT_TRUE(link().HasPendingPartRecords());
    m_doc.m_vecArrayParts.clear();
    delete part;
}

TEST_F(CardDocumentJobs, TheCurveTypesAreTheLayerNames) {
    // Valid indices run from 0 to count - 1, so -1 and count are the nearest ones outside, and
    // both give an empty name.
    const int count = link().GetCurveTypeCount();
    EXPECT_EQ(count, static_cast<int>(m_doc.m_arrLayers.size()));
    EXPECT_TRUE(link().GetCurveTypeName(-1).IsEmpty());
    EXPECT_TRUE(link().GetCurveTypeName(count).IsEmpty());
    for (int i = 0; i < count; ++i)
        EXPECT_EQ(link().GetCurveTypeName(i), m_doc.m_arrLayers[static_cast<std::size_t>(i)]->m_strName);
}

}  // namespace
