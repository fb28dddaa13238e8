#include "dialogs/settings/PanelServices.h"

namespace {
CPanelServices* g_pPanelServices = nullptr;
}

CPanelServices* SetPanelServices(CPanelServices* services) {
    CPanelServices* previous = g_pPanelServices;
    g_pPanelServices = services;
    return previous;
}

CPanelServices* GetPanelServices() {
    return g_pPanelServices;
}

namespace panel {

void LoadFromParameters() {
    if (g_pPanelServices != nullptr) {
        g_pPanelServices->LoadFromParameters();
    }
}

void RefreshHeadList() {
    if (g_pPanelServices != nullptr) {
        g_pPanelServices->RefreshHeadList();
    }
}

void RefreshHeadButtons() {
    if (g_pPanelServices != nullptr) {
        g_pPanelServices->RefreshHeadButtons();
    }
}

int GetCurrentHead() {
    return g_pPanelServices != nullptr ? g_pPanelServices->GetCurrentHead() : 0;
}

int GetSelectedHead() {
    return g_pPanelServices != nullptr ? g_pPanelServices->GetSelectedHead() : 0;
}

void ShowSpindleSpeed(int rpm) {
    if (g_pPanelServices != nullptr) {
        g_pPanelServices->ShowSpindleSpeed(rpm);
    }
}

void ArrangeCutterIcons() {
    if (g_pPanelServices != nullptr) {
        g_pPanelServices->ArrangeCutterIcons();
    }
}

void ShiftGCodeMoves(double dx, double dy) {
    if (g_pPanelServices != nullptr) {
        g_pPanelServices->ShiftGCodeMoves(dx, dy);
    }
}

}  // namespace panel
