/*
 * Checks that edit commands on curves can be executed, undone and executed again without losing
 * anything. A table describes one edit per entry: how to build the curves, how to fill the records
 * and what to expect right after the first run. One test drives the whole table, taking value
 * snapshots of the curves before and after and comparing them within a small tolerance. The other
 * tests cover empty entity lists, kinds without an action, kinds that work on one curve, earlier
 * groups and the copying of records. Behind most checks lies one idea: a command swaps the values
 * in its record with those on the curve, so after each step the record holds what the next one
 * needs.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

#include "app/document/RuviRIDoc.h"
#include "app/document/undo/MyObjCommand.h"
#include "tests/app/AppTestSupport.h"

using app_test::MakeCurve;
using app_test::MakeRectangle;
using app_test::VerticesOf;

namespace {

using Curves = std::vector<CCompoundCurve*>;

// What the commands may change on a curve.
struct CurveState {
    std::vector<std::pair<double, double>> vertices;
    int tool = 0;
    int clined = 0;
    int crease = 0;
    int deleted = 0;
    int inOut = 0;
    // The numbers of the other curves in the same group; the curve's own number is not in its
    // list.
    std::vector<int> group;
    // The order is smallest x, largest x, smallest y, largest y.
    double reference[4] = {};

    // The values are copied out of the curve and no pointer to a dot is kept, since a command may
    // replace or remove the dots while the snapshot is still needed.
    static CurveState Of(const CCompoundCurve* curve) {
        CurveState state;
        state.vertices = VerticesOf(curve);
        state.tool = curve->m_nLayer;
        state.clined = curve->m_bInclined;
        state.crease = curve->m_nCreaseMode;
        // The value 1 in m_bUsed stands for a deleted curve, as the delete case in the table
        // shows.
        state.deleted = curve->m_bUsed;
        state.inOut = curve->m_bOuter;
        for (INT_PTR i = 0; i < curve->m_aiBoxLock.GetSize(); ++i) {
            state.group.push_back(curve->m_aiBoxLock[i]);
        }
        const CBox3D& box = curve->m_boxOriginal;
        state.reference[0] = box.m_dMinX;
        state.reference[1] = box.m_dMaxX;
        state.reference[2] = box.m_dMinY;
        state.reference[3] = box.m_dMaxY;
        return state;
    }
};

// The ASSERT lines leave only this helper, not the calling test. They guard the indexing that
// follows: with a different number of curves or vertices the loops would read past the end of the
// expected lists.
void ExpectSameStates(const std::vector<CurveState>& expected, const Curves& curves, const char* when) {
    SCOPED_TRACE(when);
    ASSERT_EQ(expected.size(), curves.size());
    for (std::size_t c = 0; c < curves.size(); ++c) {
        const CurveState now = CurveState::Of(curves[c]);
        const CurveState& want = expected[c];
        ASSERT_EQ(now.vertices.size(), want.vertices.size()) << "curve " << c;
        for (std::size_t v = 0; v < now.vertices.size(); ++v) {
            // An exact comparison would be too strict, because turning a curve by 30 degrees and
            // back goes through sines and cosines and leaves rounding errors.
            EXPECT_NEAR(now.vertices[v].first, want.vertices[v].first, 1e-9)
                << "curve " << c << " vertex " << v;
            EXPECT_NEAR(now.vertices[v].second, want.vertices[v].second, 1e-9)
                << "curve " << c << " vertex " << v;
        }
        EXPECT_EQ(now.tool, want.tool);
        EXPECT_EQ(now.clined, want.clined);
        EXPECT_EQ(now.crease, want.crease);
        EXPECT_EQ(now.deleted, want.deleted);
        EXPECT_EQ(now.inOut, want.inOut);
        EXPECT_EQ(now.group, want.group);
        for (int k = 0; k < 4; ++k) {
            EXPECT_NEAR(now.reference[k], want.reference[k], 1e-9) << "reference bound " << k;
        }
    }
}

// The order of the states follows the order of the curves, which ExpectSameStates relies on when
// it pairs them by index.
std::vector<CurveState> StatesOf(const Curves& curves) {
    std::vector<CurveState> states;
    for (const CCompoundCurve* curve : curves) {
        states.push_back(CurveState::Of(curve));
    }
    return states;
}

// The functions are used in order. makeCurves builds new curves that the caller must delete,
// makeInfos gets those curves and returns one record for each, and checkAfterExecute runs once,
// between the first Execute and the first Undo.
struct KindCase {
    const char* name;
    int kind;
    std::function<Curves()> makeCurves;
    std::function<std::vector<EntityInfo>(const Curves&)> makeInfos;
    std::function<void(const Curves&, const CMyObjCommand&)> checkAfterExecute;
};

// Fields that the function does not set keep their defaults, so each case names only what matters
// for its kind.
EntityInfo Info(std::function<void(EntityInfo&)> fill) {
    EntityInfo info;
    fill(info);
    return info;
}

// One record is filled and then copied for each curve. Copies share the dots they point to, so
// this suits only records without dots; the cases that carry dots build their single record
// themselves.
std::vector<EntityInfo> Same(const Curves& curves, std::function<void(EntityInfo&)> fill) {
    return std::vector<EntityInfo>(curves.size(), Info(std::move(fill)));
}

// The square has five vertices, as the first one is repeated at the end. The last argument is the
// curve's number, by which groups refer to it.
Curves OneSquare() {
    return {MakeRectangle(0, 0, 10, 10, 0)};
}

Curves TenVertexChain() {
    auto* curve = new CCompoundCurve;
    // The x value of each vertex equals its index, so after an edit the coordinates show directly
    // which vertices have gone and which have moved.
    for (int i = 0; i < 10; ++i) {
        curve->m_aVertices.Add(new CDot(i, 0.0, 0.0));
    }
    // The vertices were added by hand, so the box is computed here with the forced form.
    curve->GetBoundingRect(true);
    return {curve};
}

// The table is built once and shared by the tests. It stores functions and not curves, so one test
// cannot leave changed curves behind for another.
const std::vector<KindCase>& Cases() {
    static const std::vector<KindCase> cases = {
        {"rotate by 30 about (10, 0)", OBJ_ROTATE, OneSquare,
         [](const Curves& c) {
             return Same(c, [](EntityInfo& i) {
                 i.angle = 30.0;
                 i.centerX = 10.0;
                 i.centerY = 0.0;
             });
         },
         [](const Curves& c, const CMyObjCommand&) {
             // (0, 0) turns about (10, 0) by 30 degrees counter-clockwise.
             const double a = 30.0 * M_PI / 180.0;
             // In numbers: the vertex lies 10 to the left of the centre. Turned by 30 degrees it
             // ends at about (1.34, -5).
             EXPECT_NEAR(c[0]->m_aVertices[0]->m_dX, 10.0 - 10.0 * std::cos(a), 1e-9);
             EXPECT_NEAR(c[0]->m_aVertices[0]->m_dY, -10.0 * std::sin(a), 1e-9);
             // The cached box was recomputed from the turned vertices.
             EXPECT_NEAR(c[0]->m_box.m_dMinY, -10.0 * std::sin(a), 1e-9);
         }},
        {"move by (3, -2)", OBJ_MOVE, OneSquare,
         [](const Curves& c) { return Same(c, [](EntityInfo& i) { i.offset = CVector2D(3, -2); }); },
         [](const Curves& c, const CMyObjCommand&) {
             // Vertex 2 is the corner (10, 10), and adding (3, -2) gives (13, 8).
             EXPECT_DOUBLE_EQ(c[0]->m_aVertices[2]->m_dX, 13.0);
             EXPECT_DOUBLE_EQ(c[0]->m_aVertices[2]->m_dY, 8.0);
         }},
        {"scale by 2 about the common box corner", OBJ_SCALE,
         [] {
             // The common box of the two rectangles runs from (0, 0) to (10, 5), so both are
             // scaled about (0, 0). The second one's right side goes from 10 to 20; scaled about
             // its own corner at x = 6 it would end at 14.
             return Curves{MakeRectangle(0, 0, 4, 5, 0), MakeRectangle(6, 1, 10, 3, 1)};
         },
         [](const Curves& c) { return Same(c, [](EntityInfo& i) { i.scale = 2.0; }); },
         [](const Curves& c, const CMyObjCommand&) {
             EXPECT_DOUBLE_EQ(c[0]->m_box.m_dMinX, 0.0);
             EXPECT_DOUBLE_EQ(c[0]->m_box.m_dMinY, 0.0);
             EXPECT_DOUBLE_EQ(c[0]->m_box.m_dMaxY, 10.0);
             EXPECT_DOUBLE_EQ(c[1]->m_box.m_dMaxX, 20.0);
         }},
        {"tool F2 on a curve of tool 0", OBJ_SET_TOOL,
         [] {
             Curves c = OneSquare();
             c[0]->m_nLayer = 0;
             // A value other than -1 is needed here, otherwise the reset caused by the tool change
             // could not be seen.
             c[0]->m_iPathParam2 = 5;
             return c;
         },
         [](const Curves& c) { return Same(c, [](EntityInfo& i) { i.toolIndex = 1; }); },
         [](const Curves& c, const CMyObjCommand& command) {
             EXPECT_EQ(c[0]->m_nLayer, 1);
             EXPECT_EQ(c[0]->m_iPathParam2, -1);
             EXPECT_EQ(command.GetInfos()[0].toolIndex, 0);  // the record holds the former value
         }},
        {"Clined on", OBJ_SET_CLINED, OneSquare,
         [](const Curves& c) { return Same(c, [](EntityInfo& i) { i.clined = 1; }); },
         [](const Curves& c, const CMyObjCommand&) { EXPECT_EQ(c[0]->m_bInclined, 1); }},
        {"creasing mode -1", OBJ_SET_CREASE, OneSquare,
         [](const Curves& c) { return Same(c, [](EntityInfo& i) { i.crease = -1; }); },
         [](const Curves& c, const CMyObjCommand&) { EXPECT_EQ(c[0]->m_nCreaseMode, -1); }},
        {"delete", OBJ_SET_DELETED, OneSquare,
         [](const Curves& c) { return Same(c, [](EntityInfo& i) { i.deleted = true; }); },
         [](const Curves& c, const CMyObjCommand& command) {
             EXPECT_EQ(c[0]->m_bUsed, 1);
             // The record asked for deletion and now holds the former state, not deleted, which is
             // what Undo will put back.
             EXPECT_FALSE(command.GetInfos()[0].deleted);
         }},
        {"inside/outside reverse", OBJ_SET_INOUT, OneSquare,
         [](const Curves& c) { return Same(c, [](EntityInfo& i) { i.inOut = 0; }); },
         [](const Curves& c, const CMyObjCommand&) { EXPECT_EQ(c[0]->m_bOuter, 0); }},
        {"group curves 4, 7 and 9", OBJ_GROUP,
         [] {
             return Curves{MakeRectangle(0, 0, 1, 1, 4), MakeRectangle(2, 0, 3, 1, 7),
                           MakeRectangle(4, 0, 5, 1, 9)};
         },
         [](const Curves& c) { return Same(c, [](EntityInfo& i) {
                                   // Each record carries the full member list, the curve's own
                                   // number included. The command leaves that number out when it
                                   // writes the list to the curve, so curve 7 gets 4 and 9.
                                   i.groupMembers = {4, 7, 9};
                               }); },
         [](const Curves& c, const CMyObjCommand&) {
             EXPECT_EQ(CurveState::Of(c[0]).group, (std::vector<int>{7, 9}));
             EXPECT_EQ(CurveState::Of(c[1]).group, (std::vector<int>{4, 9}));
             EXPECT_EQ(CurveState::Of(c[2]).group, (std::vector<int>{4, 7}));
         }},
        {"group curves 4 and 7 that were in groups of their own", OBJ_GROUP,
         [] {
             Curves c{MakeRectangle(0, 0, 1, 1, 4), MakeRectangle(2, 0, 3, 1, 7)};
             // The curves begin in different groups, 4 with 12 and 7 with 20 and 21, so the new
             // group must replace the old lists and not be appended to them.
             c[0]->m_aiBoxLock.Add(12);
             c[1]->m_aiBoxLock.Add(20);
             c[1]->m_aiBoxLock.Add(21);
             return c;
         },
         [](const Curves& c) { return Same(c, [](EntityInfo& i) {
                                   i.groupMembers = {4, 7};
                               }); },
         [](const Curves& c, const CMyObjCommand& command) {
             EXPECT_EQ(CurveState::Of(c[0]).group, (std::vector<int>{7}));
             EXPECT_EQ(CurveState::Of(c[1]).group, (std::vector<int>{4}));
             // The replaced list is kept in the record of the same curve, because the new member
             // list alone could not tell Undo what was there before.
             EXPECT_EQ(command.GetInfos()[1].previousGroup, (std::vector<int>{20, 21}));
         }},
        {"ungroup a curve of group 4, 9", OBJ_UNGROUP,
         [] {
             Curves c{MakeRectangle(0, 0, 1, 1, 7)};
             // The curve is number 7 and its list names the two others. Ungrouping by the members
             // 4 and 9 leaves the list empty.
             c[0]->m_aiBoxLock.Add(4);
             c[0]->m_aiBoxLock.Add(9);
             return c;
         },
         [](const Curves& c) { return Same(c, [](EntityInfo& i) {
                                   i.groupMembers = {4, 9};
                               }); },
         [](const Curves& c, const CMyObjCommand&) { EXPECT_TRUE(CurveState::Of(c[0]).group.empty()); }},
        {"align move of a grouped curve", OBJ_ALIGN_MOVE,
         [] {
             Curves c = OneSquare();
             // Being in a group must not make the move apply twice, although its only partner,
             // number 3, is not among the command's curves.
             c[0]->m_aiBoxLock.Add(3);
             return c;
         },
         [](const Curves& c) { return Same(c, [](EntityInfo& i) { i.offset = CVector2D(5, 0); }); },
         [](const Curves& c, const CMyObjCommand&) {
             EXPECT_DOUBLE_EQ(c[0]->m_aVertices[0]->m_dX, 5.0);
             // The reference box moves with the curve, once.
             EXPECT_DOUBLE_EQ(c[0]->m_boxOriginal.m_dMinX, 5.0);
         }},
        {"mirror x at x = 20", OBJ_MIRROR, OneSquare,
         [](const Curves& c) {
             return Same(c, [](EntityInfo& i) {
                 // At the axis x = 20 a point x goes to 40 - x, so the sides at 0 and 10 land at
                 // 40 and 30. Left and right change places, which is why the smallest x becomes
                 // 30.
                 i.mirrorCenter = CVector2D(20, 0);
                 i.mirrorType = 0;
             });
         },
         [](const Curves& c, const CMyObjCommand&) {
             EXPECT_DOUBLE_EQ(c[0]->GetBoundingRect(true).m_dMinX, 30.0);
             EXPECT_DOUBLE_EQ(c[0]->GetBoundingRect(true).m_dMaxX, 40.0);
         }},
        {"replace runs [2, 4) by three dots and [6, 7) by none", OBJ_REPLACE_RUNS, TenVertexChain,
         [](const Curves&) {
             return std::vector<EntityInfo>{Info([](EntityInfo& i) {
                 // Runs are half open and count in the vertex list as it was before the edit: [2,
                 // 4) covers vertices 2 and 3, and [6, 7) covers vertex 6. The three lists belong
                 // together by position, and an empty run only removes.
                 i.runStarts = {2, 6};
                 i.runEnds = {4, 7};
                 i.runs = {{new CDot(2.2, 1, 0), new CDot(2.5, 1, 0), new CDot(2.8, 1, 0)}, {}};
             })};
         },
         [](const Curves& c, const CMyObjCommand& command) {
             // Ten vertices lose two and gain three, then lose one more, so the total is ten
             // again. The x values are now 0, 1, 2.2, 2.5, 2.8, 4, 5, 7, 8, 9.
             EXPECT_EQ(c[0]->m_aVertices.GetSize(), 10);
             EXPECT_DOUBLE_EQ(c[0]->m_aVertices[3]->m_dX, 2.5);
             const EntityInfo& record = command.GetInfos()[0];
             // The record now describes the way back in the new numbering. The first run covers
             // the three new dots, [2, 5). The second has moved up by one because the list grew by
             // one before it, and it is empty, [7, 7): a place to insert at with nothing to
             // remove.
             EXPECT_EQ(record.runStarts, (std::vector<int>{2, 7}));
             EXPECT_EQ(record.runEnds, (std::vector<int>{5, 7}));
             ASSERT_EQ(record.runs.size(), 2u);
             // The record has taken over the dots that were removed: vertices 2 and 3 in the first
             // run and vertex 6, still at x = 6, in the second.
             EXPECT_EQ(record.runs[0].size(), 2u);
             EXPECT_EQ(record.runs[1].size(), 1u);
             EXPECT_DOUBLE_EQ(record.runs[1][0]->m_dX, 6.0);
         }},
        {"replace the whole vertex list", OBJ_REPLACE_VERTICES, OneSquare,
         [](const Curves& c) {
             // The builder passes new dots: the record owns the list it holds.
             EntityInfo info;
             // The new list is a closed triangle of four dots, made from copies. Using the curve's
             // own dots would put the same pointers in both the old and the new list.
             info.vertices = {new CDot(*c[0]->m_aVertices[0]), new CDot(*c[0]->m_aVertices[1]),
                              new CDot(*c[0]->m_aVertices[2]), new CDot(*c[0]->m_aVertices[0])};
             return std::vector<EntityInfo>{info};
         },
         [](const Curves& c, const CMyObjCommand& command) {
             EXPECT_EQ(c[0]->m_aVertices.GetSize(), 4);
             // The five dots of the square have moved into the record, ready for Undo.
             EXPECT_EQ(command.GetInfos()[0].vertices.size(), 5u);
         }},
        {"insert a vertex at index 2", OBJ_INSERT_VERTEX, OneSquare,
         [](const Curves&) {
             return std::vector<EntityInfo>{Info([](EntityInfo& i) {
                 // The new vertex takes index 2 itself. The former vertex 2, the corner (10, 10),
                 // moves on to index 3, so the point (12, 5) lies between (10, 0) and (10, 10).
                 i.vertexIndex = 2;
                 i.vertexPos = CVector2D(12, 5);
             })};
         },
         [](const Curves& c, const CMyObjCommand&) {
             ASSERT_EQ(c[0]->m_aVertices.GetSize(), 6);
             EXPECT_DOUBLE_EQ(c[0]->m_aVertices[2]->m_dX, 12.0);
             EXPECT_DOUBLE_EQ(c[0]->m_aVertices[3]->m_dX, 10.0);
         }},
        {"drag the first vertex of a closed curve", OBJ_MOVE_VERTEX, OneSquare,
         [](const Curves&) {
             return std::vector<EntityInfo>{Info([](EntityInfo& i) {
                 // The curve's first and last vertices are the same point. Moving only index 0
                 // would open the curve, so the command has to move index 4 along with it, while
                 // the neighbours at 1 and 3 stay.
                 i.vertexIndex = 0;
                 i.offset = CVector2D(5, 0);
             })};
         },
         [](const Curves& c, const CMyObjCommand&) {
             const auto v = VerticesOf(c[0]);
             EXPECT_DOUBLE_EQ(v[0].first, 5.0);
             EXPECT_DOUBLE_EQ(v[4].first, 5.0);  // the closing vertex moves with it
             EXPECT_DOUBLE_EQ(v[1].first, 10.0);
             EXPECT_DOUBLE_EQ(v[3].first, 0.0);
         }},
    };
    return cases;
}

class MyObjCommandTest : public ::testing::Test {
protected:
    CRuviRIDoc m_doc;
};

}  // namespace

TEST_F(MyObjCommandTest, EveryKindExecutesUndoesAndRedoes) {
    for (const KindCase& c : Cases()) {
        SCOPED_TRACE(c.name);
        Curves curves = c.makeCurves();
        // The snapshot is taken before the command is made, so changes made by the constructor
        // would show up after the undo as well.
        const std::vector<CurveState> before = StatesOf(curves);
        std::vector<CEntity*> objects(curves.begin(), curves.end());
        // The command is held by pointer so that it can be destroyed in the middle of the loop
        // body, ahead of the curves it points to.
        auto owned = std::make_unique<CMyObjCommand>(&m_doc, c.kind, objects, c.makeInfos(curves));
        CMyObjCommand& command = *owned;

        EXPECT_TRUE(command.Execute());
        c.checkAfterExecute(curves, command);
        // This is taken after the first Execute and serves as the target for the redo, so each
        // kind is compared with its own earlier result.
        const std::vector<CurveState> after = StatesOf(curves);

        EXPECT_TRUE(command.Undo());
        // CurveState does not contain m_iPathParam2, so this lasting change does not disturb the
        // comparison that follows.
        if (c.kind == OBJ_SET_TOOL) {
            // Undo gives the tool back but leaves the tool-dependent integer at -1.
            EXPECT_EQ(curves[0]->m_iPathParam2, -1);
        }
        ExpectSameStates(before, curves, "after undo");

        // Redo is simply another Execute. It works only if Undo has put the new values back into
        // the record.
        EXPECT_TRUE(command.Execute());
        ExpectSameStates(after, curves, "after redo");

        // The command goes before its curves, as the history goes before the document's curves.
        owned.reset();
        for (CCompoundCurve* curve : curves) {
            delete curve;
        }
    }
}

TEST_F(MyObjCommandTest, AnyNumberOfUndoAndRedoStepsAlternateBetweenTwoValues) {
    std::unique_ptr<CCompoundCurve> curve(MakeRectangle(0, 0, 1, 1));
    // The start is set to 0 and the record to 1, so each step has to change the flag to the other
    // value.
    curve->m_bInclined = 0;
    EntityInfo info;
    info.clined = 1;
    CMyObjCommand command(&m_doc, OBJ_SET_CLINED, {curve.get()}, {info});
    for (int step = 0; step < 5; ++step) {
        // Each call trades the value on the curve with the one in the record. The pair of values
        // just changes places, so the number of steps does not matter.
        command.Execute();
        EXPECT_EQ(curve->m_bInclined, 1);
        command.Undo();
        EXPECT_EQ(curve->m_bInclined, 0);
    }
}

TEST_F(MyObjCommandTest, AnEmptyEntityListAndUnassignedKindsChangeNothing) {
    std::unique_ptr<CCompoundCurve> bystander(MakeRectangle(0, 0, 1, 1));
    const CurveState before = CurveState::Of(bystander.get());
    // Kinds 3 and 14 have no entry in the table. The kinds that do are added after them, so the
    // empty list is tried with all of these.
    std::vector<int> kinds{3, 14};
    for (const KindCase& c : Cases()) {
        kinds.push_back(c.kind);
    }
    for (int kind : kinds) {
        SCOPED_TRACE(kind);
        // With no entities there are no records either, so a kind that looked at its first curve
        // without checking the count would read past the end. Both calls must still report
        // success.
        CMyObjCommand empty(&m_doc, kind, {}, {});
        EXPECT_TRUE(empty.Execute());
        EXPECT_TRUE(empty.Undo());
    }
    for (int kind : {3, 14}) {
        EntityInfo info;
        // The offset gives a kind that wrongly acted as a move something visible to do.
        info.offset = CVector2D(4, 4);
        CMyObjCommand unassigned(&m_doc, kind, {bystander.get()}, {info});
        unassigned.Execute();
    }
    ExpectSameStates({before}, {bystander.get()}, "after unassigned kinds");
}

TEST_F(MyObjCommandTest, OneCurveKindsNeedExactlyOneCurve) {
    std::unique_ptr<CCompoundCurve> a(MakeRectangle(0, 0, 1, 1));
    std::unique_ptr<CCompoundCurve> b(MakeRectangle(2, 0, 3, 1));
    // One record serves all three kinds: the index and the offset for dragging, the index and the
    // position for inserting. Its vertex list stays empty, so a replacement carried out by mistake
    // would wipe out the vertices.
    EntityInfo info;
    info.vertexIndex = 1;
    info.offset = CVector2D(1, 1);
    info.vertexPos = CVector2D(9, 9);
    for (int kind : {OBJ_REPLACE_VERTICES, OBJ_INSERT_VERTEX, OBJ_MOVE_VERTEX}) {
        CMyObjCommand command(&m_doc, kind, {a.get(), b.get()}, {info, info});
        command.Execute();
    }
    // The curve must still be the unit square with its repeated first vertex, so neither a moved
    // corner nor an added vertex can go unnoticed.
    const std::vector<std::pair<double, double>> square{{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}};
    EXPECT_EQ(VerticesOf(a.get()), square);
    EXPECT_EQ(a->m_aVertices.GetSize(), 5);
}

TEST_F(MyObjCommandTest, UndoingAGroupGivesTheCurvesTheirEarlierGroupsBack) {
    // Curve 4 was grouped with 12, curve 7 with 20 and 21; grouping 4, 7 and 9, undoing and
    // redoing twice must end where each step began.
    std::unique_ptr<CCompoundCurve> a(MakeRectangle(0, 0, 1, 1, 4));
    std::unique_ptr<CCompoundCurve> b(MakeRectangle(2, 0, 3, 1, 7));
    std::unique_ptr<CCompoundCurve> c(MakeRectangle(4, 0, 5, 1, 9));
    a->m_aiBoxLock.Add(12);
    b->m_aiBoxLock.Add(20);
    b->m_aiBoxLock.Add(21);
    EntityInfo info;
    // Curve 9 had no group before, which covers the case where Undo must return to an empty list.
    info.groupMembers = {4, 7, 9};
    CMyObjCommand command(&m_doc, OBJ_GROUP, {a.get(), b.get(), c.get()}, {info, info, info});
    // The second round starts from the lists that Undo restored. If the former groups were lost or
    // mixed with the new one in the first round, it would show here.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        command.Execute();
        EXPECT_EQ(CurveState::Of(a.get()).group, (std::vector<int>{7, 9}));
        EXPECT_EQ(CurveState::Of(b.get()).group, (std::vector<int>{4, 9}));
        EXPECT_EQ(CurveState::Of(c.get()).group, (std::vector<int>{4, 7}));
        command.Undo();
        EXPECT_EQ(CurveState::Of(a.get()).group, (std::vector<int>{12}));
        EXPECT_EQ(CurveState::Of(b.get()).group, (std::vector<int>{20, 21}));
        EXPECT_TRUE(CurveState::Of(c.get()).group.empty());
    }
}

// A record's copy holds lists of its own with the same values, sharing the dots; changing one
// leaves the other, and an empty list copies as empty.
TEST(EntityInfoRecord, CopiesHoldTheirOwnListsSharingTheDots) {
    // The dots are local variables, so the test relies on records not deleting the dots they point
    // to. Setting the dots free is left to the command that holds the record.
    CDot first(1, 2, 0);
    CDot second(3, 4, 0);
    EntityInfo info;
    info.toolIndex = 2;
    info.groupMembers = {4, 7};
    info.runs = {{&first}, {&second, &first}};
    info.vertices = {&second};
    EntityInfo copy;
    // Assignment and copy construction are separate functions, so each makes one of the two copies
    // checked below.
    copy = info;
    const EntityInfo constructed(info);
    // Both pointers must have the same type for the list to be formed. The cast adds the const
    // that &constructed already has.
    for (const EntityInfo* record : {static_cast<const EntityInfo*>(&copy), &constructed}) {
        EXPECT_EQ(record->toolIndex, 2);
        EXPECT_EQ(record->groupMembers, (std::vector<int>{4, 7}));
        ASSERT_EQ(record->runs.size(), 2u);
        // This compares pointers, so the copy must refer to the same dots in the same order and
        // not to equal ones at other addresses.
        EXPECT_EQ(record->runs[1], (std::vector<CDot*>{&second, &first}));
        EXPECT_EQ(record->vertices, (std::vector<CDot*>{&second}));
        EXPECT_TRUE(record->previousGroup.empty());
        EXPECT_TRUE(record->runStarts.empty());
    }
    // The copy's lists are changed in both directions, one grown and one emptied, to show that the
    // source shares neither.
    copy.groupMembers.push_back(9);
    copy.vertices.clear();
    EXPECT_EQ(info.groupMembers, (std::vector<int>{4, 7}));
    EXPECT_EQ(info.vertices.size(), 1u);
    // Now the source is the one that changes. Assigning an empty record must clear its lists,
    // while the copy keeps 4, 7 and the 9 it added.
    info = EntityInfo();
    EXPECT_TRUE(info.groupMembers.empty());
    EXPECT_EQ(copy.groupMembers, (std::vector<int>{4, 7, 9}));
}
