#pragma once
// The slim pop-out panel in which the operator adds a simple shape by numbers: a line, a
// rectangle, an ellipse or circle, a ring or a grid at a reference point. The left tool-button bar
// makes it once and shows it for each of its shape buttons; "Draw" (or Enter) hands the shape to
// the owner's handler, which adds it to the document, and hides the panel; "<<" hides it.
#include <QDialog>
#include <functional>

class QLabel;
class QLineEdit;
class QGroupBox;
class QPushButton;

// The shape "Draw" asks for: type 0 line, 1 rectangle, 2 ellipse, 3 ring, 4 grid, at the point
// (x, y) with the panel's two values and, for the grid, its counts.
struct DrawShapeRequest {
    int type = 0;
    double x = 0.0;
    double y = 0.0;
    double param1 = 0.0;
    double param2 = 0.0;
    int countX = 0;
    int countY = 0;
};
using DrawShapeHandler = std::function<void(const DrawShapeRequest&)>;
// The table origin of the machine parameters (mm) into x and y; false when there are none.
using TableOriginSource = std::function<bool(double& x, double& y)>;

class CPanelDrawParameter : public QDialog {
    Q_OBJECT
public:
    explicit CPanelDrawParameter(QWidget* parent = nullptr);

    // The reference point becomes the table origin of the machine parameters, as the owner's source
    // gives it; without a source or parameters the point stays as it is.
    void LoadFromMachine();
    // Type 0 line, 1 rectangle, 2 ellipse, 3 ring, 4 grid: texts, defaults and the count edits;
    // any other type changes nothing. The position stays.
    void SetDrawType(int type);
    // Takes the values, hands the shape of the type to the handler (the document refuses sizes
    // below 0.1 mm with its own message) and hides the panel.
    void OnDraw();

    // Set by the window that owns the panel and the document; without one "Draw" adds nothing.
    void SetDrawShapeHandler(DrawShapeHandler handler) { m_drawShape = std::move(handler); }
    // Set by the window that owns the panel and holds the machine parameters.
    void SetTableOriginSource(TableOriginSource source) { m_tableOrigin = std::move(source); }

    int m_nDrawType = 0;
    double m_dPosX = 0.0;
    double m_dPosY = 0.0;
    double m_dParam1 = 0.0;
    double m_dParam2 = 0.0;
    int m_nCountX = 0;
    int m_nCountY = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // Moves the values into the edits (false) or out of them (true).
    void UpdateData(bool save);
    void SetTexts();

    DrawShapeHandler m_drawShape;
    TableOriginSource m_tableOrigin;
    QPushButton* m_btnDraw = nullptr;
    QGroupBox* m_groupPosition = nullptr;
    QGroupBox* m_groupParameters = nullptr;
    QLabel* m_labelParam1 = nullptr;
    QLabel* m_labelParam2 = nullptr;
    QLabel* m_labelCountX = nullptr;
    QLabel* m_labelCountY = nullptr;
    QLabel* m_labelDegrees = nullptr;
    QLabel* m_labelMm2 = nullptr;
    QLineEdit* m_edits[6] = {};  // 1385, 1386, 1383, 1384, 1387, 1388
};
