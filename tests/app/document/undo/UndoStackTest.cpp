/*
 * Drives CUndoStack with commands that log their own runs, undos and deletion, so the history
 * order and the ownership of commands can be checked from outside. Each test creates a Journal
 * before the stack, hands over commands made with new, then reads the counts or the call log. That
 * order matters: a command writes to the journal from its destructor, so the journal must outlive
 * the stack.
 */
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "app/document/undo/UndoStack.h"

namespace {

// Records what happens to each command: how often it ran each way and how often it was
// deleted, so a double delete or a leak shows as a count other than one.
struct Journal {
    std::map<int, int> deletions;
    std::vector<std::pair<int, char>> calls;  // (id, 'E' or 'U')
    int live = 0;
};

class CountingCommand : public CCommand {
public:
    // The first goodExecutes runs of Execute succeed, later ones fail.
    CountingCommand(Journal& journal, int id, int goodExecutes = 1000, bool undoOk = true)
        : m_journal(journal), m_id(id), m_goodExecutes(goodExecutes), m_undoOk(undoOk) {
        ++m_journal.live;
    }
    ~CountingCommand() override {
        ++m_journal.deletions[m_id];
        --m_journal.live;
    }
    bool Execute() override {
        m_journal.calls.emplace_back(m_id, 'E');
        // The test comes before the decrement: with goodExecutes at 1 the first run sees 1 and
        // succeeds, the second sees 0 and fails. The call is logged either way.
        return m_goodExecutes-- > 0;
    }
    bool Undo() override {
        m_journal.calls.emplace_back(m_id, 'U');
        return m_undoOk;
    }

private:
    Journal& m_journal;
    int m_id;
    int m_goodExecutes;
    bool m_undoOk;
};

// Ids must run from 0 to count - 1 without gaps. Call it after the stack is destroyed, as commands
// still held count as live.
void ExpectEachDeletedOnce(const Journal& journal, int count) {
    for (int id = 0; id < count; ++id) {
        // Looks up with find because operator[] would insert a zero for a command that was never
        // deleted.
        auto it = journal.deletions.find(id);
        ASSERT_NE(it, journal.deletions.end()) << "command " << id << " never deleted";
        EXPECT_EQ(it->second, 1) << "command " << id;
    }
    EXPECT_EQ(journal.live, 0);
}

}  // namespace

TEST(UndoStack, TheHundredAndFirstCommandDropsTheOldest) {
    Journal journal;
    {
        // The inner scope destroys the stack before the final deletion check.
        CUndoStack stack(100);
        for (int id = 0; id < 101; ++id) {
            stack.ExecuteCommand(new CountingCommand(journal, id));
        }
        EXPECT_EQ(stack.GetUndoCount(), 100);
        EXPECT_EQ(journal.deletions[0], 1);
        EXPECT_EQ(journal.live, 100);

        // Drops the 101 'E' entries so that the log holds undos alone.
        journal.calls.clear();
        for (int step = 0; step < 100; ++step) {
            stack.Undo();
        }
        EXPECT_FALSE(stack.CanUndo());
        // Stops here on a wrong size, since front and back on an empty vector are undefined.
        ASSERT_EQ(journal.calls.size(), 100u);
        // Newest first, and command 0 is gone.
        EXPECT_EQ(journal.calls.front(), std::make_pair(100, 'U'));
        EXPECT_EQ(journal.calls.back(), std::make_pair(1, 'U'));

        stack.Undo();  // the 101st undo does nothing
        EXPECT_EQ(journal.calls.size(), 100u);
        EXPECT_EQ(stack.GetRedoCount(), 100);
    }
    ExpectEachDeletedOnce(journal, 101);
}

TEST(UndoStack, ANewCommandAfterTwoUndosDeletesBoth) {
    Journal journal;
    CUndoStack stack(100);
    for (int id = 0; id < 3; ++id) {
        stack.ExecuteCommand(new CountingCommand(journal, id));
    }
    stack.Undo();
    stack.Undo();
    EXPECT_EQ(stack.GetRedoCount(), 2);
    // The undos moved commands 2 and 1 to the redo list. Executing command 3 discards both,
    // leaving 0 and 3 to undo.
    stack.ExecuteCommand(new CountingCommand(journal, 3));
    EXPECT_EQ(journal.deletions[1], 1);
    EXPECT_EQ(journal.deletions[2], 1);
    EXPECT_FALSE(stack.CanRedo());
    journal.calls.clear();
    stack.Redo();
    EXPECT_TRUE(journal.calls.empty());
    EXPECT_EQ(stack.GetUndoCount(), 2);
}

TEST(UndoStack, ExecuteUndoRedoLeavesOneCommand) {
    Journal journal;
    CUndoStack stack(100);
    stack.ExecuteCommand(new CountingCommand(journal, 0));
    stack.Undo();
    stack.Redo();
    EXPECT_EQ(stack.GetUndoCount(), 1);
    EXPECT_EQ(stack.GetRedoCount(), 0);
    // Redo runs Execute again, hence the second 'E'.
    const std::vector<std::pair<int, char>> expected{{0, 'E'}, {0, 'U'}, {0, 'E'}};
    EXPECT_EQ(journal.calls, expected);
}

TEST(UndoStack, KUndosThenKRedosRestoreTheOrder) {
    Journal journal;
    CUndoStack stack(100);
    for (int id = 0; id < 4; ++id) {
        stack.ExecuteCommand(new CountingCommand(journal, id));
    }
    for (int step = 0; step < 3; ++step) {
        stack.Undo();
    }
    // The redo list must give back 1, 2, 3, the reverse of how they were undone; any other order
    // shows up in the four undos below.
    for (int step = 0; step < 3; ++step) {
        stack.Redo();
    }
    journal.calls.clear();
    for (int step = 0; step < 4; ++step) {
        stack.Undo();
    }
    const std::vector<std::pair<int, char>> expected{{3, 'U'}, {2, 'U'}, {1, 'U'}, {0, 'U'}};
    EXPECT_EQ(journal.calls, expected);
}

TEST(UndoStack, DestroyingTheStackDeletesBothListsOnce) {
    Journal journal;
    {
        CUndoStack stack(100);
        for (int id = 0; id < 5; ++id) {
            stack.ExecuteCommand(new CountingCommand(journal, id));
        }
        stack.Undo();
        stack.Undo();
        EXPECT_EQ(stack.GetUndoCount(), 3);
        EXPECT_EQ(stack.GetRedoCount(), 2);
        // Undone commands change lists but stay alive until the stack goes.
        EXPECT_TRUE(journal.deletions.empty());
    }
    ExpectEachDeletedOnce(journal, 5);
}

TEST(UndoStack, FailingOperationsDeleteTheCommand) {
    struct Case {
        const char* name;
        int goodExecutes;
        bool undoOk;
    };
    // The same three calls run for every case. A failed execute leaves nothing to undo or redo, a
    // failed undo leaves nothing to redo, and in the last case the first run uses up the one
    // success, so the redo fails.
    const Case cases[] = {
        {"execute fails", 0, true},
        {"undo fails", 1, false},
        {"redo fails", 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Journal journal;
        CUndoStack stack(100);
        stack.ExecuteCommand(new CountingCommand(journal, 0, c.goodExecutes, c.undoOk));
        stack.Undo();
        stack.Redo();
        EXPECT_FALSE(stack.CanUndo());
        EXPECT_FALSE(stack.CanRedo());
        EXPECT_EQ(journal.live, 0);
        EXPECT_EQ(journal.deletions[0], 1);
    }
}

TEST(UndoStack, ExecuteClearsTheRedoListEvenWhenTheCommandFails) {
    Journal journal;
    CUndoStack stack(100);
    stack.ExecuteCommand(new CountingCommand(journal, 0));
    stack.Undo();
    // Zero good runs make command 1 fail at once, yet command 0 must leave the redo list too, so
    // no command stays live.
    stack.ExecuteCommand(new CountingCommand(journal, 1, 0));
    EXPECT_FALSE(stack.CanRedo());
    EXPECT_FALSE(stack.CanUndo());
    EXPECT_EQ(journal.live, 0);
}
