#pragma once
// The undo and redo history of the document's edits. The stack owns every command handed to it
// and deletes each exactly once: when it falls off the front of a full undo list, when a new
// command ends the redo history, when one of its operations fails, or with the stack.
// Used on the user-interface thread only.
#include <list>
#include <utility>

#include "app/document/undo/Command.h"

class CUndoStack {
public:
    explicit CUndoStack(int maxCount);
    ~CUndoStack();
    CUndoStack(const CUndoStack&) = delete;
    CUndoStack& operator=(const CUndoStack&) = delete;

    // Ends the redo history, performs the command and keeps it when that succeeds; a command
    // that fails is deleted. The stack owns the command from this call on.
    void ExecuteCommand(CCommand* command);
    // Takes the newest kept command back and moves it to the redo list; nothing when empty.
    void Undo();
    // Performs the command undone last again and keeps it; nothing when there is none.
    void Redo();

    bool CanUndo() const { return !m_listUndo.empty(); }
    bool CanRedo() const { return !m_listRedo.empty(); }
    int GetUndoCount() const { return static_cast<int>(m_listUndo.size()); }
    int GetRedoCount() const { return static_cast<int>(m_listRedo.size()); }

    // Appends an executed command to the undo list, first deleting the oldest one when the list
    // already holds the maximum count.
    void PushCommand(CCommand* command);
    // Appends an undone command to the redo list.
    void PushRedo(CCommand* command);

    void ClearUndo();
    void ClearRedo();
    void Clear();
    // Trades both histories with other's: an operation that may end either way keeps the history
    // aside meanwhile and gives it back.
    void Swap(CUndoStack& other);

private:
    static void DeleteAll(std::list<CCommand*>& commands);

    std::list<CCommand*> m_listUndo;  // oldest first
    std::list<CCommand*> m_listRedo;  // the command undone last at the back
    int m_nMaxCount;
};
