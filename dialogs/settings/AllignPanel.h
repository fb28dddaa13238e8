#pragma once
// The alignment pop-out beside the tool-button bar: seven image buttons that align the selected
// compound curves to the first of them (edges, centres), read through the origin corner of the
// machine, and "<<", which clears the selection and hides the panel.
#include <QDialog>

class CRuviRIDoc;
class QToolButton;

class CAllignPanel : public QDialog {
    Q_OBJECT
public:
    static constexpr int kTemplate = 720;

    // The panel works on the document its creator hands in; without one its buttons do nothing.
    CAllignPanel(QWidget* parent, CRuviRIDoc* document);

    // The alignment of a button (2122 to 2128) on the document; false for another identifier.
    bool OnAlignButton(int id);
    // "<<" (1): clears the selection and hides the panel.
    void OnClosePanel();

    QToolButton* Button(int id) const;

protected:
    // The bar closing its pop-outs only hides the panel.
    void reject() override { hide(); }

private:
    CRuviRIDoc* Document() const;

    CRuviRIDoc* m_pDocument;
};
