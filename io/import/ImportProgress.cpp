#include "io/import/ImportProgress.h"

#include <malloc.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>

#include "base/LangFormat.h"
#include "base/LangTable.h"
#include "io/import/DrawingImport.h"
#include "platform/nestkernel/NestFacade.h"

namespace {

// The names of the phases, and the format that puts the name and its number together.
constexpr int kTextReading = 9380;
constexpr int kTextConverting = 9381;
constexpr int kTextHandOver = 9382;
constexpr int kTextContours = 9383;
constexpr int kTextPhaseOf = 9384;
constexpr int kTextNotCancellable = 9500;

std::atomic<int> g_phase{0};
std::atomic<bool> g_running{false};
std::atomic<bool> g_cancelClosed{false};
ImportProgressLinks g_links;
std::function<void()> g_cancelCheckHook;

// The progress dialog's cancel, cleared when an import starts.
void ClearCancel() {
    if (g_links.cancel != nullptr) {
        *g_links.cancel = 0;
    }
}

constexpr int kPollMs = 50;

}  // namespace

void SetImportProgressLinks(const ImportProgressLinks& links) {
    g_links = links;
}

bool ImportCancelRequested() {
    return g_links.cancel != nullptr && *g_links.cancel != 0;
}

void SetImportPhase(ImportPhase phase) {
    // The end of the import leaves the bar where the last step left it (full).
    if (phase != ImportPhase::kNone && g_links.fraction != nullptr) {
        *g_links.fraction = 0.0;
    }
    if (phase == ImportPhase::kReading || phase == ImportPhase::kNone) {
        g_cancelClosed = false;
    }
    g_phase = static_cast<int>(phase);
}

void SetImportCancelCheckHook(std::function<void()> hook) {
    g_cancelCheckHook = std::move(hook);
}

void RunImportCancelCheckHook() {
    if (g_cancelCheckHook) {
        g_cancelCheckHook();
    }
}

ImportPhase CurrentImportPhase() {
    return static_cast<ImportPhase>(g_phase.load());
}

bool ImportCanBeCancelled() {
    return !g_cancelClosed.load();
}

void CloseImportCancel() {
    g_cancelClosed = true;
}

void SetImportFraction(double fraction) {
    fraction = std::clamp(fraction, 0.0, 1.0);
    // Without ordering: the window only shows the value, and a large import sets it once per item
    // (a fenced store each time cost it several milliseconds).
    std::atomic<double>* const shown = g_links.fraction;
    if (shown != nullptr && fraction > shown->load(std::memory_order_relaxed)) {
        shown->store(fraction, std::memory_order_relaxed);
    }
}

CString ImportPhaseText() {
    const int phase = g_phase.load();
    int text = 0;
    switch (static_cast<ImportPhase>(phase)) {
        case ImportPhase::kReading:
            text = kTextReading;
            break;
        case ImportPhase::kConverting:
            text = kTextConverting;
            break;
        case ImportPhase::kHandOver:
            text = kTextHandOver;
            break;
        case ImportPhase::kContours:
            text = kTextContours;
            break;
        default:
            return CString();
    }
    // "%s (step %d of %d)": the language text holds the order of its parts; the phase's name is a
    // value, never part of the format.
    const CString result = ruviri::FormatLangText(kTextPhaseOf, GetLangText(text), phase, kImportPhaseCount);
    // The greyed cancel says why.
    if (!ImportCanBeCancelled()) {
        return ruviri::FormatLangText(kTextNotCancellable, result);
    }
    return result;
}

bool IsImportRunning() {
    return g_running.load();
}

void SetImportRunning(bool running) {
    g_running = running;
}

bool RunWhileWindowAnswers(const std::function<void()>& work, const std::function<double()>& fraction,
                           bool cancellable, const std::function<void()>& stop) {
    if (QCoreApplication::instance() == nullptr || QThread::currentThread() != qApp->thread()) {
        work();
        return true;
    }
    auto done = std::make_shared<std::atomic<bool>>(false);
    QEventLoop loop;
    // The loop ends as soon as the work did, not at the next poll.
    QPointer<QEventLoop> waiting(&loop);
    std::thread worker([work, done, waiting] {
        work();
        *done = true;
        QMetaObject::invokeMethod(
            qApp,
            [waiting] {
                if (waiting != nullptr) {
                    waiting->quit();
                }
            },
            Qt::QueuedConnection);
    });
    QTimer poll;
    poll.setInterval(kPollMs);
    bool cancelled = false;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (fraction) {
            SetImportFraction(fraction());
        }
        if (*done) {
            loop.quit();
        } else if (!cancelled && cancellable && g_links.cancel != nullptr && *g_links.cancel != 0) {
            cancelled = true;
            // A work that can be told to stop is waited for (briefly: it ends at its next look),
            // so that what it made is given back now; another ends on its own.
            if (stop)
                stop();
            else
                loop.quit();
        }
    });
    poll.start();
    if (!*done)
        loop.exec();
    poll.stop();
    if (cancelled && !stop) {
        // The work cannot be stopped inside: it ends on its own and its result goes with the
        // captured state it shares.
        worker.detach();
        return false;
    }
    worker.join();
    return !cancelled;
}

namespace {

// The call a worker waits for, until the user-interface thread took it.
struct WindowCall {
    std::function<void()> work;
    bool done = false;
};
std::mutex g_callMutex;
std::condition_variable g_callDone;
std::shared_ptr<WindowCall> g_pendingCall;

}  // namespace

void RunOnWindowThread(const std::function<void()>& work) {
    if (QCoreApplication::instance() == nullptr || QThread::currentThread() == qApp->thread()) {
        work();
        return;
    }
    auto call = std::make_shared<WindowCall>();
    call->work = work;
    std::unique_lock<std::mutex> lock(g_callMutex);
    // One worker asks at a time.
    g_callDone.wait(lock, [] { return g_pendingCall == nullptr; });
    g_pendingCall = call;
    QMetaObject::invokeMethod(
        qApp, [] { RunPendingWindowCall(); }, Qt::QueuedConnection);
    g_callDone.wait(lock, [&call] { return call->done; });
}

void RunPendingWindowCall() {
    if (QCoreApplication::instance() != nullptr && QThread::currentThread() != qApp->thread()) {
        return;
    }
    std::shared_ptr<WindowCall> call;
    {
        std::lock_guard<std::mutex> lock(g_callMutex);
        call = std::move(g_pendingCall);
        g_pendingCall.reset();
    }
    if (call == nullptr) {
        return;
    }
    call->work();
    {
        std::lock_guard<std::mutex> lock(g_callMutex);
        call->done = true;
    }
    g_callDone.notify_all();
}

ZavaDivedevuz::ImpDataPtr ReadDrawingWhileWindowAnswers(const std::string& path, std::string& message,
                                                        bool& cancelled) {
    struct Shared {
        ZavaDivedevuz::ImpDataPtr data;
        std::string message;
    };
    auto shared = std::make_shared<Shared>();
    cancelled = false;
    SetImportPhase(ImportPhase::kReading);
    g_bDwgExtracting = 1;
    // The checking pass reads the file once, the parse a second time.
    FileReadProgress progress(path, 2);
    ZavaDivedevuz::NestFacade::StopReading(false);
    const bool ended = RunWhileWindowAnswers(
        [shared, path] {
            shared->data = ExtractDxfDwgDrawing(path, &shared->message);
            g_bDwgExtracting = 0;
        },
        [&progress] { return progress.Fraction(); }, true,
        [] { ZavaDivedevuz::NestFacade::StopReading(true); });
    if (!ended) {
        // The reader has ended: what it read is given back with it.
        ZavaDivedevuz::NestFacade::StopReading(false);
        shared->data.reset();
#if defined(__GLIBC__) && !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
        ::malloc_trim(0);
#endif
        cancelled = true;
        ClearCancel();
        return ZavaDivedevuz::ImpDataPtr();
    }
    SetImportFraction(1.0);
    // The drawing is read; the rest of the reading step (turning it to the machine's corner) is
    // the caller's.
    g_bDwgExtracting = 1;
    message = shared->message;
    return shared->data;
}

ImportWindowScope::ImportWindowScope(std::function<void(bool)> postBusy, bool showProgress)
    : m_postBusy(std::move(postBusy)) {
    SetImportRunning(true);
    ClearCancel();
    if (m_postBusy && showProgress) {
        m_postBusy(true);
        m_bShown = true;
    }
}

ImportWindowScope::~ImportWindowScope() {
    if (m_bReleased) {
        return;
    }
    EndImport();
    if (m_bShown) {
        m_postBusy(false);
    }
}

void ClearImportFraction() {
    if (g_links.fraction != nullptr) {
        *g_links.fraction = 0.0;
    }
}

void EndImport() {
    SetImportPhase(ImportPhase::kNone);
    SetImportRunning(false);
}

FileReadProgress::FileReadProgress(const std::string& path, int passes) : m_passes(std::max(1, passes)) {
    std::error_code error;
    const std::filesystem::path canonical = std::filesystem::canonical(path, error);
    m_path = error ? path : canonical.string();
    const auto size = std::filesystem::file_size(m_path, error);
    m_size = error ? 0.0 : static_cast<double>(size);
}

namespace {

// The position of an open descriptor, from the operating system's record of it; -1 when unknown.
double DescriptorPosition(const std::string& descriptor) {
    std::ifstream info("/proc/self/fdinfo/" + descriptor);
    std::string key;
    double value = 0.0;
    if (info >> key >> value && key == "pos:") {
        return value;
    }
    return -1.0;
}

}  // namespace

double FileReadProgress::Fraction() {
    if (m_size <= 0.0) {
        return m_fraction;
    }
    // The checking pass reads the drawing (while it is open the first pass runs), then the kernel
    // parses the checked copy in memory.
    double sourcePosition = -1.0;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd", error)) {
        std::error_code linkError;
        const std::filesystem::path target = std::filesystem::read_symlink(entry.path(), linkError);
        if (!linkError && target.string() == m_path) {
            sourcePosition = DescriptorPosition(entry.path().filename().string());
        }
    }
    const double parsed = m_passes > 1 ? ZavaDivedevuz::NestFacade::ParseFraction() : 0.0;
    double fraction = 0.0;
    if (sourcePosition >= 0.0) {
        fraction = std::min(1.0, sourcePosition / m_size) / m_passes;
    } else if (parsed > 0.0) {
        fraction = (1.0 + parsed * (m_passes - 1)) / m_passes;
    } else {
        // Between the passes or after the last: what was reached stays.
        fraction = m_fraction;
    }
    m_fraction = std::max(m_fraction, std::min(1.0, fraction));
    return m_fraction;
}
