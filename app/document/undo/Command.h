#pragma once
// The base of every undoable edit. A command knows how to perform its change and how to take it
// back; the undo stack that holds it calls the two in turn, starting with Execute.

class CCommand {
public:
    virtual ~CCommand() = default;

    // Performs the change, also for redo; false when it could not be done.
    virtual bool Execute() = 0;
    // Takes the change back; false when it could not be done.
    virtual bool Undo() = 0;

protected:
    CCommand() = default;
    CCommand(const CCommand&) = default;
    CCommand& operator=(const CCommand&) = default;
};
