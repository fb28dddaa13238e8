// The card object's mill tool library set, shared by the dialogs and the tool workers.
#include "machine/card/NewMotionCard.h"
#include "machine/parameters/LibraryFileNotes.h"

MillToolLibParameters CNewMotionCard::CopyMillToolLib() {
    std::lock_guard lock(m_hMillToolLibMutex);
    return m_MillToolLib;
}

bool CNewMotionCard::ChangeMillToolLib(const std::function<void(MillToolLibParameters&)>& change) {
    // Declared first so that a failed save is told only after the lock is released.
    ruviri::DeferredLibraryNotes notes;
    std::lock_guard lock(m_hMillToolLibMutex);
    change(m_MillToolLib);
    return SaveMillToolLibPara(m_MillToolLib, MillToolLibParaPath().c_str());
}
