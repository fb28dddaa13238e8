/*
 * Edits two port numbers held in public members. DoModal copies the members into the combos before
 * the modal loop, and OK copies the combo indexes back. After Cancel the members still hold the
 * values the opener set.
 */
#include "dialogs/serial/DlgRobotArmIO.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

#include "controls/PortCombo.h"
#include "platform/mfc/MessageBox.h"

CDlgRobotArmIO::CDlgRobotArmIO(QWidget* parent) : QDialog(parent) {
    setObjectName(QString::number(IDD));
    setWindowTitle("Roboto Io ");
    auto* grid = new QGridLayout(this);
    m_pOutput = MakePortCombo(this, 1583);
    m_pInput = MakePortCombo(this, 1584);
    grid->addWidget(new QLabel("Output IO", this), 0, 0);
    grid->addWidget(m_pOutput, 0, 1);
    grid->addWidget(new QLabel("Input IO", this), 1, 0);
    grid->addWidget(m_pInput, 1, 1);
    auto* ok = new QPushButton("OK", this);
    ok->setObjectName("1");
    ok->setDefault(true);
    auto* cancel = new QPushButton("Cancel", this);
    cancel->setObjectName("2");
    grid->addWidget(ok, 2, 0);
    grid->addWidget(cancel, 2, 1);
    connect(ok, &QPushButton::clicked, this, [this] {
        // Must come before accept, so that the members already hold the new choice when exec
        // returns to the opener.
        UpdateData(TRUE);
        accept();
    });
    connect(cancel, &QPushButton::clicked, this, [this] { reject(); });
}

void CDlgRobotArmIO::UpdateData(BOOL save) {
    if (save) {
        m_iOutputPort = m_pOutput->currentIndex();
        m_iInputPort = m_pInput->currentIndex();
    } else {
        // SelectPort is used for loading, while saving takes the plain combo index, so the members
        // hold combo indexes after OK.
        SelectPort(m_pOutput, m_iOutputPort);
        SelectPort(m_pInput, m_iInputPort);
    }
}

BOOL CDlgRobotArmIO::OnInitDialog() {
    UpdateData(FALSE);
    return TRUE;
}

int CDlgRobotArmIO::DoModal() {
    OnInitDialog();
    return exec() == QDialog::Accepted ? IDOK : IDCANCEL;
}
