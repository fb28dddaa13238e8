// The card a main view makes goes with the view: no document keeps it, whether it is still on
// the view, was taken off it first, or was handed the card by someone else.
#include <gtest/gtest.h>

#include <QTest>
#include <memory>

#include "app/document/RuviRIDoc.h"
#include "machine/card/NewMotionCard.h"
#include "tests/support/TestSupport.h"
#include "view/RuviRIView.h"

namespace {

TEST(MainViewCard, NoDocumentKeepsTheCardOfAViewThatEnded) {
    ruviri::test::CopyDefaultData();
    ASSERT_EQ(g_pMotionCard, nullptr) << "the view makes its own card";
    enum class Before { StaysOnTheView, TakenOffTheView, TakenOffAndCardLinkCleared };
    const struct {
        const char* what;
        Before before;
    } cases[] = {
        {"on the view", Before::StaysOnTheView},
        {"taken off the view", Before::TakenOffTheView},
        {"taken off the view, the card no longer naming it", Before::TakenOffAndCardLinkCleared},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto document = std::make_unique<CRuviRIDoc>();
        auto view = std::make_unique<CRuviRIView>();
        document->AddView(view.get());
        view->resize(320, 240);
        view->show();
        ASSERT_TRUE(QTest::qWaitFor([&] { return document->GetCard() == &view->Card(); }, 5000))
            << "the view's first update hands the document its card";
        // A scratch document someone handed the same card, and one on another card.
        CRuviRIDoc handed;
        handed.SetCard(&view->Card());
        CNewMotionCard otherCard;
        CRuviRIDoc onAnotherCard;
        onAnotherCard.SetCard(&otherCard);
        if (c.before != Before::StaysOnTheView)
            document->RemoveView(view.get());
        if (c.before == Before::TakenOffAndCardLinkCleared)
            view->Card().m_pDoc = nullptr;
        view.reset();
        EXPECT_EQ(document->GetCard(), nullptr);
        EXPECT_EQ(handed.GetCard(), nullptr);
        EXPECT_EQ(onAnotherCard.GetCard(), &otherCard);
        EXPECT_EQ(g_pMotionCard, nullptr);
    }
}

}  // namespace
