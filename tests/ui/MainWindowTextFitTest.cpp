// At the default size, 1280 x 800, the main window shows every text of its panels, panes and
// status bar whole and every control inside the pane that holds it, in both languages; the English
// window shows no Chinese and the Chinese window no English text of the language table.
#include <gtest/gtest.h>

#include <QMenu>
#include <QRadioButton>
#include <QTabBar>
#include <QTest>
#include <set>
#include <string>

#include "base/LangFormat.h"
#include "base/LangTable.h"
#include "tests/support/TextFitCheck.h"
#include "tests/ui/MainWindowFixture.h"
#include "ui/DlgLeft3.h"
#include "ui/DlgLeftInfoPannel.h"
#include "view/StatusPanes.h"

namespace {

void ExpectReadable(QWidget& window, const std::string& where) {
    SCOPED_TRACE(where);
    for (const text_fit::Clipped& c : text_fit::ClippedTexts(window))
        ADD_FAILURE() << "control " << c.control << " cuts \"" << c.text << "\": it needs " << c.needed
                      << " pixels and has " << c.available;
    for (const text_fit::Clipped& c : text_fit::ControlsOutsideTheirParent(window))
        ADD_FAILURE() << "control " << c.control << " (\"" << c.text << "\") reaches " << c.needed
                      << " beyond the " << c.available << " pixels of its parent";
}

class MainWindowTextFit : public MainWindow {};

TEST_F(MainWindowTextFit, EveryPanelShowsItsTextsWholeInBothLanguagesAt1280x800) {
    const std::set<QString> englishOnly =
        text_fit::EnglishOnlyTexts(RUVIRI_LANG_DIR "/ENGLISH.txt", RUVIRI_LANG_DIR "/OTHER.txt");
    ASSERT_FALSE(englishOnly.empty());
    for (const auto& [language, name] : {std::pair{1, "english"}, std::pair{2, "chinese"}}) {
        SCOPED_TRACE(name);
        ruviri::InitMachineCard().m_Para.m_iLanguage = language;
        ruviri::InitMachineCard().SaveParameters();
        CMainFrame& frame = ShowFrame();
        ASSERT_EQ(frame.size(), QSize(1280, 800));
        // The status panes with the longest texts the view writes into them on a large table.
        auto text = [](int number, const char* rest) {
            return QString::fromUtf8((GetLangText(number) + rest).GetString());
        };
        SetStatusPaneText(frame.statusBar(), 0, text(683, " X:-2500.00 Y:-1500.00 Z:-100.00"));
        SetStatusPaneText(frame.statusBar(), 1, text(692, "4-1000.00-1000.00"));
        SetStatusPaneText(frame.statusBar(), 2,
                          "120/" + text(690, ruviri::FormatLangText(9799, 2500.0, 1500.0).GetString()));
        SetStatusPaneText(frame.statusBar(), 3, "X:2500.00-Y:1500.00");
        CDlgLeftInfoPannel* host = frame.LeftInfoPanel();
        for (int tab = 0; tab < host->TabBar()->count(); ++tab) {
            host->TabBar()->setCurrentIndex(tab);
            QTest::qWait(20);
            const std::string where = std::string(name) + "_tab_" + std::to_string(tab);
            // The layer page shows one of its two lists at a time.
            if (tab == CDlgLeftInfoPannel::kLayerTab)
                for (const char* mode : {"1733", "1732"}) {
                    host->LayerPanel()->findChild<QRadioButton*>(mode)->click();
                    QTest::qWait(20);
                    ExpectReadable(frame, where + "_" + mode);
                    SaveScreenshot(frame.grab().toImage(), "main_window_fit_" + where + "_" + mode);
                }
            else {
                ExpectReadable(frame, where);
                SaveScreenshot(frame.grab().toImage(), "main_window_fit_" + where);
            }
            for (const auto& [control, text] : text_fit::OtherLanguageTexts(frame, language, englishOnly))
                ADD_FAILURE() << where << ": " << control << text.toStdString();
        }
        // The right-click menus as well.
        std::vector<std::pair<std::string, QString>> texts;
        CRuviRIView& view = View();
        for (QMenu* menu : {&view.m_menuPopup, &view.m_menuOrigin, &view.m_menu432, &view.m_menu433,
                            &view.m_menu443, &view.m_menu490, &view.m_menu584})
            text_fit::AddMenuTexts(*menu, "right-click", texts);
        for (const auto& [where, text] : texts) {
            if (language == 1 && text_fit::HasChinese(text))
                ADD_FAILURE() << where << " shows Chinese in English: " << text.toStdString();
            if (language == 2 && text_fit::IsUntranslated(text, englishOnly))
                ADD_FAILURE() << where << " shows English in Chinese: " << text.toStdString();
        }
        m_frame.reset();
        m_document.reset();
    }
    ruviri::LoadLanguageTexts(1);
}

}  // namespace
