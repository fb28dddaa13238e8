#pragma once
// The sheet dialog: name, size (of a rectangular sheet; a polygon sheet's size is shown but
// fixed) and count of one sheet of the nesting task. OK changes the sheet in place.
#include <QDialog>

#include "platform/mfc/Mfc.h"
#include "platform/nestkernel/NestTask.h"

class CNumEdit;
class QLineEdit;

class MaterialDlg : public QDialog {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 30098;
    static constexpr COLORREF kBackgroundColor = 0xFDF7EF;

    explicit MaterialDlg(QWidget* parent = nullptr);

    // The sheet to edit; call before the dialog is shown. Fills the controls.
    void SetMat(const ZavaDivedevuz::MatPtr& mat);

    QLineEdit* NameEdit() const { return m_pName; }
    CNumEdit* WidthEdit() const { return m_pWidth; }
    CNumEdit* HeightEdit() const { return m_pHeight; }
    CNumEdit* CountEdit() const { return m_pCount; }

    static constexpr int kTextCaption = 766;
    static constexpr int kTextNotANumber = 1890;
    static constexpr int kTextNoArea = 9760;

    // Refuses an empty width, height or count with a message and keeps the dialog open: an empty
    // edit would otherwise become a sheet of 999999 units or 999999 sheets. A rectangle's width
    // and height must be above 0.
    void accept() override;

private:
    ZavaDivedevuz::MatPtr m_pMat;
    QLineEdit* m_pName = nullptr;   // 1004
    CNumEdit* m_pWidth = nullptr;   // 1007
    CNumEdit* m_pHeight = nullptr;  // 1051
    CNumEdit* m_pCount = nullptr;   // 1003
};
