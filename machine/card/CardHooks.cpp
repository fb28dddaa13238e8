#include "machine/card/CardHooks.h"

#include <cstdlib>
#include <mutex>
#include <utility>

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

const CardLibraryLoaders& GetCardLibraryLoaders() {
    return g_libraryLoaders;
}

CardOperatorHooks SetCardOperatorHooks(CardOperatorHooks hooks) {
    return std::exchange(g_operatorHooks, std::move(hooks));
}

void SendMainWindowCommand(int command) {
    if (g_operatorHooks.sendMainWindowCommand)
        g_operatorHooks.sendMainWindowCommand(command);
}

void SetViewRunState(int state) {
    if (g_operatorHooks.setViewRunState)
        g_operatorHooks.setViewRunState(state);
}

void ShowStatusLine(const std::string& text) {
    if (g_operatorHooks.showStatusLine)
        g_operatorHooks.showStatusLine(text);
}

void SetCutCount(int count) {
    if (g_operatorHooks.setCutCount)
        g_operatorHooks.setCutCount(count);
}

void AddCutCountToTotal() {
    if (g_operatorHooks.addCutCountToTotal)
        g_operatorHooks.addCutCountToTotal();
}

int GetRepeatCount() {
    return g_operatorHooks.getRepeatCount ? g_operatorHooks.getRepeatCount() : 1;
}

void NotifyJobFinished() {
    if (g_operatorHooks.notifyJobFinished)
        g_operatorHooks.notifyJobFinished();
}

int GetEditMode() {
    return g_operatorHooks.getEditMode ? g_operatorHooks.getEditMode() : 0;
}

void SetEditMode(int mode) {
    if (g_operatorHooks.setEditMode)
        g_operatorHooks.setEditMode(mode);
}

bool IsGCodeJobLoaded() {
    return g_operatorHooks.isGCodeJobLoaded && g_operatorHooks.isGCodeJobLoaded();
}

bool HasTopCameraDialog() {
    return static_cast<bool>(g_operatorHooks.showTopCameraDialog);
}

void ShowTopCameraDialog() {
    if (g_operatorHooks.showTopCameraDialog)
        g_operatorHooks.showTopCameraDialog();
}

int GetSelectedPage() {
    return g_operatorHooks.getSelectedPage ? g_operatorHooks.getSelectedPage() : -1;
}

void ResetPageSelection() {
    if (g_operatorHooks.resetPageSelection)
        g_operatorHooks.resetPageSelection();
}

std::vector<PointSegment*> GetGCodeBlocks() {
    return g_operatorHooks.getGCodeBlocks ? g_operatorHooks.getGCodeBlocks() : std::vector<PointSegment*>{};
}

double GetGCodeSizeX() {
    return g_operatorHooks.getGCodeSizeX ? g_operatorHooks.getGCodeSizeX() : 0.0;
}

double GetGCodeSizeY() {
    return g_operatorHooks.getGCodeSizeY ? g_operatorHooks.getGCodeSizeY() : 0.0;
}

void SetBottomPanelIdle() {
    if (g_operatorHooks.setBottomPanelIdle)
        g_operatorHooks.setBottomPanelIdle();
}

CardCameraHooks SetCardCameraHooks(CardCameraHooks hooks) {
    return std::exchange(g_cameraHooks, std::move(hooks));
}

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

bool AskText(const CString& prompt, CString& answer) {
    return g_measureHooks.askText && g_measureHooks.askText(prompt, answer);
}

}  // namespace ruviri
