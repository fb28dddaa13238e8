// The import colour assignment and the blade offset jog in both shipped languages: their texts are
// there, the import dialog shows its background colour while its list keeps the system colours,
// and a picture of each is left for a person to look at (build/tests/screenshots/).
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>

#include "controls/listCtrl/ImpDataColorListCtrl.h"
#include "dialogs/DialogConfirmDaopian.h"
#include "dialogs/DialogImportSetting.h"
#include "machine/card/NewMotionCard.h"
#include "tests/dialogs/DialogTestSupport.h"

namespace {

TEST(OptionDialogScreenshots, ImportColoursAndBladeJogInBothLanguages) {
    const int saved = g_iLanguage;
    for (const auto& language : dialog_test::kLanguages) {
        SCOPED_TRACE(language.name);
        dialog_test::LoadLanguage(language);
        g_iLanguage = language.setting;
        CNewMotionCard card;
        MachineParameters& p = card.m_Para;
        p.m_iMachineType = 1;
        const int tools[] = {0, 7, 2, 3, -1};
        std::copy(std::begin(tools), std::end(tools), p.m_iCurrentTool);
        p.m_iTool4Pen[0] = 0;
        p.m_iTool4Pen[1] = 7;
        p.m_iTool4Pen[2] = 3;
        p.m_bAutoGroup = 1;
        std::vector<ImportGroup> groups(4);
        const int pens[] = {1, 2, 3, 100};
        for (int i = 0; i < 4; ++i)
            groups[i].m_nPen = pens[i];

        CDialogImportSetting import(nullptr, &card.m_Para);
        import.SetGroupList(&groups);
        dialog_test::WhenOpen([&](QDialog& open) {
            open.adjustSize();
            QApplication::processEvents();
            EXPECT_FALSE(open.windowTitle().isEmpty());
            for (const int id : CDialogImportSetting::kOptionChecks)
                EXPECT_FALSE(qobject_cast<QCheckBox*>(import.GetDlgItem(id))->text().isEmpty()) << id;
            const QImage picture = open.grab().toImage();
            EXPECT_EQ(picture.pixelColor(2, 2), QColor(239, 247, 253));
            ImpDataColorListCtrl& list = *import.List();
            EXPECT_EQ(list.GetItemText(0, 2).toUtf8().constData(), std::string(GetLangText(136).GetString()));
            const QPoint inList = list.viewport()->mapTo(&open, QPoint(list.viewport()->width() - 3, 2));
            EXPECT_NE(picture.pixelColor(inList), QColor(239, 247, 253));
            dialog_test::SaveScreenshot(open, std::string("import_colours_") + language.name);
            open.reject();
        });
        EXPECT_EQ(import.DoModal(), IDCANCEL);

        CDialogConfirmDaopian jog(nullptr, &card);
        dialog_test::WhenOpen([&](QDialog& open) {
            open.adjustSize();
            QApplication::processEvents();
            auto* heads = qobject_cast<QComboBox*>(jog.GetDlgItem(CDialogConfirmDaopian::kHeadCombo));
            EXPECT_EQ(heads->count(), 2);
            EXPECT_FALSE(heads->currentText().isEmpty());
            dialog_test::SaveScreenshot(open, std::string("blade_offset_jog_") + language.name);
            open.reject();
        });
        jog.DoModal();
    }
    g_iLanguage = saved;
    g_LangTable.Clear();
}

}  // namespace
