#pragma once
// The look that the operator panels and the editing dialogs share: a light blue-white background
// behind static texts, group boxes and (in the panels) buttons, while edit fields, combo boxes,
// list boxes and tree views keep the system colours; every visible text from the language table.
#include <QFont>
#include <QWidget>
#include <utility>
#include <vector>

#include "platform/mfc/Types.h"

// RGB(239, 247, 253), one value for every window that uses the look.
inline constexpr COLORREF kPanelColor = 0xFDF7EF;
QColor PanelColor();

enum class PanelLook {
    VariantA,        // buttons, check boxes and group boxes keep the system look
    VariantB,        // buttons, check boxes and group boxes take the panel colour too
    BackgroundOnly,  // only the window background
    None,            // system look throughout
};

// Gives the window and its present children the look. Children added later inherit the
// window's background; call again after adding buttons to a variant A window.
void ApplyPanelAppearance(QWidget* window, PanelLook look);
// Whether a child keeps the system colours under the look (edit fields, combo boxes and their
// lists, list boxes and tree views always; buttons of every kind in variant A).
bool KeepsSystemColours(const QWidget* child, PanelLook look);

// The relabel pattern: each control, found by its object name (its numeric id), gets the
// language text of its number; a number beyond the language file leaves the control empty.
using ControlTexts = std::vector<std::pair<int, int>>;  // control id, text number
void ApplyControlTexts(QWidget* window, const ControlTexts& texts);

// The panels' own fonts: the Swiss family ("Arial"), a height in pixels and a weight (400 normal,
// 500 medium, 700 bold).
QFont PanelFont(int height, int weight);
