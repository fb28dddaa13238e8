/*
 * Writes the global state flags and tells registered listeners when a drawing conversion ends. A
 * conversion runs from BeginDrawingConversion to EndDrawingConversion, which sets the flags first
 * and then queues one round of calls on the application's thread. The listener table has its own
 * mutex, while the flags are written without it.
 */
#include "app/document/ImportState.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <map>
#include <mutex>
#include <vector>

#include "app/document/DocDisplayState.h"
#include "app/document/RuviRIDoc.h"
#include "io/import/DrawingImport.h"
#include "machine/parameters/GlobalFunctions.h"

namespace {

// Ids rise from 1 and are not reused, and the map is ordered by id, so listeners are called in the
// order they registered.
struct Listeners {
    std::mutex mutex;
    std::map<int, ImportEndListener> byId;
    int nextId = 1;
};

Listeners& TheListeners() {
    static Listeners listeners;
    return listeners;
}

// Works from a snapshot of the ids and looks each one up again just before its call. With
// listeners 1, 2 and 3, if 1 removes 2, only 3 is still called; one added during the round waits
// for the next notice.
void TellListeners(const ImportEnd& end) {
    Listeners& listeners = TheListeners();
    std::vector<int> ids;
    {
        const std::lock_guard<std::mutex> lock(listeners.mutex);
        for (const auto& entry : listeners.byId) {
            ids.push_back(entry.first);
        }
    }
    // A listener may remove itself or another one while it is called.
    for (int id : ids) {
        ImportEndListener listener;
        {
            const std::lock_guard<std::mutex> lock(listeners.mutex);
            const auto found = listeners.byId.find(id);
            if (found == listeners.byId.end()) {
                continue;
            }
            // The copy keeps the callable alive if the listener removes itself, and lets the call
            // run with the mutex released; a listener that adds or removes under a held lock would
            // block on it.
            listener = found->second;
        }
        listener(end);
    }
}

}  // namespace

void MarkDocOperationRunning() {
    g_bDocOpIdle = 0;
}

void MarkDocOperationIdle() {
    g_bDocOpIdle = 1;
}

void SetImportingCurves(bool importing) {
    g_bImporting = importing ? 1 : 0;
}

ImportingFlagKept::ImportingFlagKept() : m_iKept(g_bImporting.load()) {}

ImportingFlagKept::~ImportingFlagKept() {
    g_bImporting = m_iKept;
}

RebuildSource CurrentRebuildSource() {
    return g_bImporting != 0 ? RebuildSource::kImport : RebuildSource::kJob;
}

void ClearLoadFinished() {
    g_bLoadFinished = 0;
}

void BeginDrawingConversion() {
    g_bDocOpIdle = 0;
    g_bDocReady = 0;
}

void MarkConvertedCurvesReady() {
    g_bDocReady = 1;
}

void EndDrawingConversion(ImportEnd end) {
    g_bDocReady = 1;
    g_bDocOpIdle = 1;
    if (end.loaded) {
        g_bImporting = 0;
        g_bLoadFinished = 1;
    }
    QCoreApplication* application = QCoreApplication::instance();
    if (application == nullptr) {
        TellListeners(end);
        return;
    }
    // The notice is captured by value because the queued call runs after this function has
    // returned, even when the caller is already on the application's thread.
    QMetaObject::invokeMethod(
        application, [end] { TellListeners(end); }, Qt::QueuedConnection);
}

int AddImportEndListener(ImportEndListener listener) {
    Listeners& listeners = TheListeners();
    const std::lock_guard<std::mutex> lock(listeners.mutex);
    const int id = listeners.nextId++;
    listeners.byId.emplace(id, std::move(listener));
    return id;
}

void RemoveImportEndListener(int id) {
    Listeners& listeners = TheListeners();
    const std::lock_guard<std::mutex> lock(listeners.mutex);
    listeners.byId.erase(id);
}
