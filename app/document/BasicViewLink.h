#pragma once
// A view link that keeps the view's values itself, for a main window whose view does not take the
// document's requests yet: the window gives its client size and its repaint, everything else is
// held here. The drawing view of the window layer replaces it by deriving from CDocViewLink.
#include <functional>
#include <utility>
#include <vector>

#include "app/document/DocViewLink.h"

class CBasicViewLink : public CDocViewLink {
public:
    // Without a size function the client is 0 x 0 and no fitting takes place.
    explicit CBasicViewLink(std::function<CSize()> clientSize = {}, std::function<void()> repaint = {});

    CSize GetClientSize() const override;
    float GetRotation() const override { return m_fRotation; }
    void SetRotation(float degrees) { m_fRotation = degrees; }
    void SetZoomAndPan(double zoom, double panX, double panY) override;
    double GetZoom() const override { return m_dZoom; }
    double GetPanX() const override { return m_dPanX; }
    double GetPanY() const override { return m_dPanY; }
    void Redraw() override;

    void PostBusy(bool busy) override { m_bBusy = busy; }
    void PostRefillPageList() override { ++m_nPageListRefills; }
    void SetStatusPaneText(int pane, const CString& text) override;
    const CString& GetStatusPaneText(int pane) const;

    int GetInteractionState() const override { return m_nInteractionState; }
    void SetInteractionState(int state) override { m_nInteractionState = state; }
    void ResetEditModes() override;
    const int* GetEditModes() const { return m_anEditModes; }

    void AngleOperation(double) override {}
    bool IsCurveMovingMode() const override { return false; }
    double GetMoveStep() const override { return 1.0; }
    double GetRotationStep() const override { return 1.0; }
    void MoveSelection(double, double) override {}
    void RotateSelection(double) override {}
    bool IsSecondLockSet() const override { return false; }
    bool IsCutterShown(int cutter) const override;
    void SetCutterShown(int cutter, bool shown);
    void DiscardEntityUnderConstruction() override { ++m_nDiscardedDrawings; }
    int GetDiscardedDrawings() const { return m_nDiscardedDrawings; }

    void SetRotateStep(double degrees) override { m_dRotateStep = degrees; }
    void SetRotationCentre(double x, double y) override { m_ptRotationCentre = {x, y}; }
    void SetMoveReference(double x, double y) override { m_ptMoveReference = {x, y}; }
    void SetRepeating(bool repeating) override { m_bRepeating = repeating; }
    void RotatePreviewCopies(double degrees) override { m_dPreviewTurn += degrees; }
    void AddStationMenuItems(int station) override { m_vecStationItems.push_back(station); }
    void RemoveStationMenuItems() override {
        if (!m_vecStationItems.empty())
            m_vecStationItems.pop_back();
    }
    double m_dRotateStep = 0.0;
    std::pair<double, double> m_ptRotationCentre{0.0, 0.0};
    std::pair<double, double> m_ptMoveReference{0.0, 0.0};
    bool m_bRepeating = false;
    double m_dPreviewTurn = 0.0;
    // The station (0-based) of each entry set, in order.
    std::vector<int> m_vecStationItems;

    bool IsBusy() const { return m_bBusy; }
    int GetPageListRefills() const { return m_nPageListRefills; }
    int GetRedrawCount() const { return m_nRedraws; }

private:
    std::function<CSize()> m_clientSize;
    std::function<void()> m_repaint;
    float m_fRotation = 0.0f;
    double m_dZoom = 1.0;
    double m_dPanX = 0.0;
    double m_dPanY = 0.0;
    bool m_bBusy = false;
    int m_nPageListRefills = 0;
    int m_nRedraws = 0;
    int m_nInteractionState = 0;
    int m_anEditModes[4] = {1, 0, 0, 6};
    CString m_strPanes[4];
    bool m_abCutterShown[5] = {true, true, true, true, true};
    int m_nDiscardedDrawings = 0;
};
