/*
 * Runs commands and passes them between two lists worked from the back. Execute and redo end in
 * PushCommand, undo ends in PushRedo, and a command that returns false is deleted instead of
 * listed. Undo and Redo take the command off its list before running it, so while it runs neither
 * list names it.
 */
#include "app/document/undo/UndoStack.h"

CUndoStack::CUndoStack(int maxCount) : m_nMaxCount(maxCount) {}

CUndoStack::~CUndoStack() {
    Clear();
}

void CUndoStack::ExecuteCommand(CCommand* command) {
    ClearRedo();
    if (command == nullptr) {
        return;
    }
    if (command->Execute()) {
        PushCommand(command);
    } else {
        delete command;
    }
}

void CUndoStack::Undo() {
    if (m_listUndo.empty()) {
        return;
    }
    CCommand* command = m_listUndo.back();
    m_listUndo.pop_back();
    if (command != nullptr && command->Undo()) {
        PushRedo(command);
    } else {
        delete command;
    }
}

void CUndoStack::Redo() {
    if (m_listRedo.empty()) {
        return;
    }
    CCommand* command = m_listRedo.back();
    m_listRedo.pop_back();
    if (command != nullptr && command->Execute()) {
        // Goes through PushCommand, not ExecuteCommand, which would clear the commands still
        // waiting to be redone.
        PushCommand(command);
    } else {
        delete command;
    }
}

void CUndoStack::PushCommand(CCommand* command) {
    // Only one command is dropped per push.
    if (!m_listUndo.empty() && static_cast<int>(m_listUndo.size()) >= m_nMaxCount) {
        // The test for an empty list lets a push succeed even with a maximum of 0, which then
        // keeps one command.
        delete m_listUndo.front();
        m_listUndo.pop_front();
    }
    m_listUndo.push_back(command);
}

void CUndoStack::PushRedo(CCommand* command) {
    m_listRedo.push_back(command);
}

void CUndoStack::ClearUndo() {
    DeleteAll(m_listUndo);
}

void CUndoStack::ClearRedo() {
    DeleteAll(m_listRedo);
}

void CUndoStack::Swap(CUndoStack& other) {
    m_listUndo.swap(other.m_listUndo);
    m_listRedo.swap(other.m_listRedo);
    std::swap(m_nMaxCount, other.m_nMaxCount);
}

void CUndoStack::Clear() {
    ClearUndo();
    ClearRedo();
}

void CUndoStack::DeleteAll(std::list<CCommand*>& commands) {
    // Taken out first, so a command whose destructor reaches the stack sees a consistent list.
    std::list<CCommand*> doomed;
    doomed.swap(commands);
    for (CCommand* command : doomed) {
        delete command;
    }
}
