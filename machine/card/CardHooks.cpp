/*
 * Keeps the callbacks through which the card's routines reach the windows above them, in
 * file-level variables that start out empty. Installing a hook, or a whole set of them, through
 * its Set function hands back the previous one, so a caller can put it back later. The functions
 * that use a hook fall back on doing nothing or on a neutral value when it is empty, except that
 * an empty exit hook ends the process. Operator hooks are copied under a mutex and called after
 * its release; DescribeCuttingJob collects a job's data through them and from the document.
 */
#include "machine/card/CardHooks.h"

#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <utility>

#include "machine/card/CardDocument.h"
#include "machine/card/CuttingJobDescription.h"

namespace ruviri {

namespace {

std::mutex g_hookMutex;
ProgramExitHook g_exitHook;
CardLibraryLoaders g_libraryLoaders;
CardOperatorHooks g_operatorHooks;
CardPanelHooks g_panelHooks;
CardCameraHooks g_cameraHooks;
WindowCommandHook g_windowCommandHook;
BlowOffHook g_blowOffHook;
CoderPrintHook g_coderPrintHook;
CardMeasureHooks g_measureHooks;

}  // namespace

ProgramExitHook SetProgramExitHook(ProgramExitHook hook) {
    std::lock_guard<std::mutex> lock(g_hookMutex);
    return std::exchange(g_exitHook, std::move(hook));
}

// May return: with a hook installed, control comes back to the caller, which must then give up its
// own work. The hook is copied under the lock and called outside it, so it may install another
// exit hook without blocking itself.
void EndProgram(int exitCode) {
    ProgramExitHook hook;
    {
        std::lock_guard<std::mutex> lock(g_hookMutex);
        hook = g_exitHook;
    }
    if (hook) {
        hook(exitCode);
        return;
    }
    std::exit(exitCode);
}

CardLibraryLoaders SetCardLibraryLoaders(CardLibraryLoaders loaders) {
    return std::exchange(g_libraryLoaders, std::move(loaders));
}

// Hands out the live variable, not a copy: a later SetCardLibraryLoaders changes what the holder
// sees, so no load may be under way at that time.
const CardLibraryLoaders& GetCardLibraryLoaders() {
    return g_libraryLoaders;
}

namespace {

// The operator hooks are installed by the windows and called from the run's threads: each call
// copies its hook under this lock and calls the copy outside it, so a hook may change the hooks
// and a change never waits for a call to end.
std::mutex g_operatorHookMutex;

// The member pointer picks the hook and fixes its type, so one template serves them all. The
// returned copy keeps the callable alive through the call even if another thread replaces the hook
// meanwhile. A replaced hook can therefore still be running after the change has returned, and
// what it refers to must last that long.
template <class Hook>
Hook OperatorHook(Hook CardOperatorHooks::*member) {
    std::lock_guard<std::mutex> lock(g_operatorHookMutex);
    return g_operatorHooks.*member;
}

}  // namespace

CardOperatorHooks SetCardOperatorHooks(CardOperatorHooks hooks) {
    std::lock_guard<std::mutex> lock(g_operatorHookMutex);
    return std::exchange(g_operatorHooks, std::move(hooks));
}

void ChangeCardOperatorHooks(const std::function<void(CardOperatorHooks& hooks)>& change) {
    // The change works on a copy, and the hooks it replaces go after the lock is given up: a
    // hook's own state may reach the hooks when it goes.
    CardOperatorHooks replaced;
    {
        std::lock_guard<std::mutex> lock(g_operatorHookMutex);
        CardOperatorHooks changed = g_operatorHooks;
        // The mutex is not recursive, so a change that called ShowStatusLine or another function
        // taking this lock would block itself. If the change throws, g_operatorHooks is still as
        // it was, since only the copy was touched.
        change(changed);
        replaced = std::exchange(g_operatorHooks, std::move(changed));
    }
}

// Every member is taken below: a new member joins the list.
static_assert(sizeof(CardOperatorHooks) == 17 * sizeof(std::function<void()>));

// An empty member means "leave as it is", so a merge cannot remove a hook; SetCardOperatorHooks
// and ChangeCardOperatorHooks can. With only setCutCount given, that one is swapped in and the
// other 16 stay.
void MergeCardOperatorHooks(CardOperatorHooks hooks) {
    // A hook that is replaced stays in hooks, which goes after the lock is given up (see above).
    const auto take = [](auto& installed, auto& given) {
        if (given)
            std::swap(installed, given);
    };
    std::lock_guard<std::mutex> lock(g_operatorHookMutex);
    take(g_operatorHooks.sendMainWindowCommand, hooks.sendMainWindowCommand);
    take(g_operatorHooks.setViewRunState, hooks.setViewRunState);
    take(g_operatorHooks.showStatusLine, hooks.showStatusLine);
    take(g_operatorHooks.setCutCount, hooks.setCutCount);
    take(g_operatorHooks.addCutCountToTotal, hooks.addCutCountToTotal);
    take(g_operatorHooks.getRepeatCount, hooks.getRepeatCount);
    take(g_operatorHooks.notifyJobFinished, hooks.notifyJobFinished);
    take(g_operatorHooks.getEditMode, hooks.getEditMode);
    take(g_operatorHooks.setEditMode, hooks.setEditMode);
    take(g_operatorHooks.isGCodeJobLoaded, hooks.isGCodeJobLoaded);
    take(g_operatorHooks.showTopCameraDialog, hooks.showTopCameraDialog);
    take(g_operatorHooks.getSelectedPage, hooks.getSelectedPage);
    take(g_operatorHooks.resetPageSelection, hooks.resetPageSelection);
    take(g_operatorHooks.getGCodeBlocks, hooks.getGCodeBlocks);
    take(g_operatorHooks.getGCodeSizeX, hooks.getGCodeSizeX);
    take(g_operatorHooks.getGCodeSizeY, hooks.getGCodeSizeY);
    take(g_operatorHooks.setBottomPanelIdle, hooks.setBottomPanelIdle);
}

void SendMainWindowCommand(int command) {
    if (const auto hook = OperatorHook(&CardOperatorHooks::sendMainWindowCommand))
        hook(command);
}

void SetViewRunState(int state) {
    if (const auto hook = OperatorHook(&CardOperatorHooks::setViewRunState))
        hook(state);
}

void ShowStatusLine(const std::string& text) {
    if (const auto hook = OperatorHook(&CardOperatorHooks::showStatusLine))
        hook(text);
}

void SetCutCount(int count) {
    if (const auto hook = OperatorHook(&CardOperatorHooks::setCutCount))
        hook(count);
}

void AddCutCountToTotal() {
    if (const auto hook = OperatorHook(&CardOperatorHooks::addCutCountToTotal))
        hook();
}

int GetRepeatCount() {
    const auto hook = OperatorHook(&CardOperatorHooks::getRepeatCount);
    return hook ? hook() : 1;
}

void NotifyJobFinished() {
    if (const auto hook = OperatorHook(&CardOperatorHooks::notifyJobFinished))
        hook();
}

int GetEditMode() {
    const auto hook = OperatorHook(&CardOperatorHooks::getEditMode);
    return hook ? hook() : 0;
}

void SetEditMode(int mode) {
    if (const auto hook = OperatorHook(&CardOperatorHooks::setEditMode))
        hook(mode);
}

bool IsGCodeJobLoaded() {
    const auto hook = OperatorHook(&CardOperatorHooks::isGCodeJobLoaded);
    return hook && hook();
}

bool HasTopCameraDialog() {
    return static_cast<bool>(OperatorHook(&CardOperatorHooks::showTopCameraDialog));
}

void ShowTopCameraDialog() {
    if (const auto hook = OperatorHook(&CardOperatorHooks::showTopCameraDialog))
        hook();
}

int GetSelectedPage() {
    const auto hook = OperatorHook(&CardOperatorHooks::getSelectedPage);
    return hook ? hook() : -1;
}

void ResetPageSelection() {
    if (const auto hook = OperatorHook(&CardOperatorHooks::resetPageSelection))
        hook();
}

std::vector<PointSegment*> GetGCodeBlocks() {
    const auto hook = OperatorHook(&CardOperatorHooks::getGCodeBlocks);
    return hook ? hook() : std::vector<PointSegment*>{};
}

double GetGCodeSizeX() {
    const auto hook = OperatorHook(&CardOperatorHooks::getGCodeSizeX);
    return hook ? hook() : 0.0;
}

double GetGCodeSizeY() {
    const auto hook = OperatorHook(&CardOperatorHooks::getGCodeSizeY);
    return hook ? hook() : 0.0;
}

void SetBottomPanelIdle() {
    if (const auto hook = OperatorHook(&CardOperatorHooks::setBottomPanelIdle))
        hook();
}

// Without a document, pageCount and currentPage keep the defaults of CuttingJobDescription. The
// G-code blocks are taken as pointers, so the window's program must stay in place for as long as
// the description is used.
CuttingJobDescription DescribeCuttingJob(CCardDocument* document) {
    CuttingJobDescription job;
    job.editMode = GetEditMode();
    if (document != nullptr) {
        job.pageCount = document->GetPageCount();
        job.currentPage = document->GetCurrentPageIndex();
    }
    job.selectedPage = GetSelectedPage();
    // The fallback of 1 in GetRepeatCount covers an unset hook only; a hook that returns 0 or -3
    // is raised to 1 here, so the job's count is at least 1.
    job.repeatCount = std::max(GetRepeatCount(), 1);
    job.gcodeProgram = IsGCodeJobLoaded();
    job.gcodeBlocks = GetGCodeBlocks();
    job.gcodeSizeX = GetGCodeSizeX();
    job.gcodeSizeY = GetGCodeSizeY();
    return job;
}

CardCameraHooks SetCardCameraHooks(CardCameraHooks hooks) {
    return std::exchange(g_cameraHooks, std::move(hooks));
}

// Members must be tested before use: calling an empty std::function throws std::bad_function_call.
const CardCameraHooks& GetCardCameraHooks() {
    return g_cameraHooks;
}

CardPanelHooks SetCardPanelHooks(CardPanelHooks hooks) {
    return std::exchange(g_panelHooks, std::move(hooks));
}

const CardPanelHooks& GetCardPanelHooks() {
    return g_panelHooks;
}

WindowCommandHook SetWindowCommandHook(WindowCommandHook hook) {
    return std::exchange(g_windowCommandHook, std::move(hook));
}

void SendWindowCommand(void* window, int command) {
    if (window != nullptr && g_windowCommandHook)
        g_windowCommandHook(window, command);
}

BlowOffHook SetBlowOffHook(BlowOffHook hook) {
    return std::exchange(g_blowOffHook, std::move(hook));
}

void NotifyBlowOffStarted() {
    if (g_blowOffHook)
        g_blowOffHook();
}

CoderPrintHook SetCoderPrintHook(CoderPrintHook hook) {
    return std::exchange(g_coderPrintHook, std::move(hook));
}

bool SendCoderPrintLines(const std::vector<CString>& lines, int width) {
    return g_coderPrintHook && g_coderPrintHook(lines, width);
}

CardMeasureHooks SetCardMeasureHooks(CardMeasureHooks hooks) {
    return std::exchange(g_measureHooks, std::move(hooks));
}

bool IsQKeyDown() {
    return g_measureHooks.isQKeyDown && g_measureHooks.isQKeyDown();
}

// Without a hook the answer is left as it came in, so the caller may use it only after true.
bool AskText(const CString& prompt, CString& answer) {
    return g_measureHooks.askText && g_measureHooks.askText(prompt, answer);
}

}  // namespace ruviri
