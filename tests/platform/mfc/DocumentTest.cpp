/*
 * Checks how a document saves, opens and resets itself through the DeleteContents and Serialize
 * overrides, and how it keeps in step with its views. A small document counts its resets and can
 * be made to fail while storing, and a view records the hints it receives. The tests write real
 * files to the program folder, which they share, so each file name belongs to one test.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/mfc/Archive.h"
#include "platform/mfc/Document.h"
#include "tests/support/TestSupport.h"

namespace {

// A document of one number; a negative number cannot be stored.
class NumberDocument : public CDocument {
public:
    int m_nValue = 0;
    // Counts resets, which shows whether a failed open got as far as emptying the document.
    int m_nDeletes = 0;

    void DeleteContents() override {
        ++m_nDeletes;
        m_nValue = 0;
    }
    void Serialize(CArchive& ar) override {
        if (ar.IsStoring()) {
            // Throws before anything is stored, which simulates a save that fails midway.
            if (m_nValue < 0) {
                AfxThrowArchiveException(CArchiveException::genericException);
            }
            ar << m_nValue;
        } else {
            ar >> m_nValue;
        }
    }
};

class RecordingView : public CView {
public:
    std::vector<LPARAM> hints;
    // Keeps every hint in order, so a missed or doubled notification shows up in the comparison.
    void OnUpdate(CView*, LPARAM hint, CObject*) override { hints.push_back(hint); }
};

// Returns a temporary, so the c_str() pointer taken from it is valid only within the same full
// expression.
std::string PathOf(const char* name) {
    return (ruviri::test::ProgramFolder() / name).string();
}

}  // namespace

TEST(Document, SaveAndOpenGoThroughSerialize) {
    NumberDocument saved;
    saved.m_nValue = 42;
    saved.SetModifiedFlag();
    ASSERT_TRUE(saved.OnSaveDocument(PathOf("number.doc").c_str()));
    EXPECT_FALSE(saved.IsModified());

    NumberDocument opened;
    ASSERT_TRUE(opened.OnOpenDocument(PathOf("number.doc").c_str()));
    EXPECT_EQ(opened.m_nValue, 42);
    EXPECT_EQ(opened.m_nDeletes, 1);  // emptied before reading
    EXPECT_STREQ(opened.GetTitle(), "number.doc");
    EXPECT_STREQ(opened.GetPathName(), PathOf("number.doc").c_str());
    EXPECT_FALSE(opened.IsModified());
}

TEST(Document, FailuresLeaveFilesAndDocumentsAlone) {
    NumberDocument saved;
    saved.m_nValue = 7;
    ASSERT_TRUE(saved.OnSaveDocument(PathOf("kept.doc").c_str()));
    const std::string before = ruviri::test::ReadFileBytes(PathOf("kept.doc"));
    saved.m_nValue = -1;
    EXPECT_FALSE(saved.OnSaveDocument(PathOf("kept.doc").c_str()));
    EXPECT_EQ(ruviri::test::ReadFileBytes(PathOf("kept.doc")), before);

    NumberDocument opened;
    opened.m_nValue = 5;
    EXPECT_FALSE(opened.OnOpenDocument(PathOf("missing.doc").c_str()));
    EXPECT_EQ(opened.m_nValue, 5);
    // The open has to fail before DeleteContents is called, or the value 5 would be lost.
    EXPECT_EQ(opened.m_nDeletes, 0);

    // A file too short for its content: emptied, not half read.
    ruviri::test::WriteFileBytes(PathOf("short.doc"), std::string(2, '\x01'));
    // An int takes four bytes in the archive and the file has two, so reading fails after the
    // reset has already replaced 5 with 0.
    EXPECT_FALSE(opened.OnOpenDocument(PathOf("short.doc").c_str()));
    EXPECT_EQ(opened.m_nValue, 0);
}

TEST(Document, NewDocumentEmptiesItAndViewsFollowTheDocument) {
    NumberDocument doc;
    doc.m_nValue = 3;
    doc.SetPathName("/somewhere/job.doc");
    doc.SetModifiedFlag();
    EXPECT_TRUE(doc.OnNewDocument());
    EXPECT_EQ(doc.m_nValue, 0);
    EXPECT_TRUE(doc.GetPathName().IsEmpty());
    EXPECT_FALSE(doc.IsModified());

    RecordingView a;
    // On the heap so that it can be destroyed while the document is still alive.
    auto* b = new RecordingView;
    doc.AddView(&a);
    doc.AddView(b);
    doc.AddView(b);  // once only
    EXPECT_EQ(doc.GetViews().size(), 2u);
    EXPECT_EQ(a.GetDocument(), &doc);
    doc.UpdateAllViews(&a, 9);
    EXPECT_TRUE(a.hints.empty());  // not the sender
    // Exactly one entry: adding a view sends it no hint, and a double registration would have
    // given 9 twice.
    EXPECT_EQ(b->hints, std::vector<LPARAM>{9});
    delete b;  // leaves the list
    EXPECT_EQ(doc.GetViews().size(), 1u);
    doc.UpdateAllViews(nullptr, 1);
    EXPECT_EQ(a.hints, std::vector<LPARAM>{1});
    EXPECT_TRUE(a.IsKindOf(RUNTIME_CLASS(CView)));
}

TEST(Document, AViewOutlivingItsDocumentForgetsIt) {
    RecordingView view;
    {
        NumberDocument doc;
        doc.AddView(&view);
    }
    // The view is destroyed after the document here, so a stale pointer would lead its cleanup
    // into a dead object.
    EXPECT_EQ(view.GetDocument(), nullptr);
}
