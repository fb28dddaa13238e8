// Every label and button of every dialog shows its whole text in both languages. A dialog joins
// the check by adding one line to Dialogs() below: how to construct it and open it modally.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QLabel>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStyle>
#include <QTextDocument>
#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "dialogs/AboutDlg.h"
#include "dialogs/DialogSealPartCostInfo.h"
#include "dialogs/DialogSealPartLib.h"
#include "dialogs/DlgExtendLength.h"
#include "dialogs/DlgSealAddBridgeInfo.h"
#include "dialogs/FileOptMsgbox.h"
#include "dialogs/settings/DiglogToolClrSetting.h"
#include "dialogs/settings/DlgCutterParameter.h"
#include "dialogs/settings/DlgDualbeamParameter.h"
#include "dialogs/settings/DlgRouterRPMSetting.h"
#include "dialogs/settings/DlgTapePara.h"
#include "dialogs/settings/DlgToolSelection.h"
#include "machine/NewMotionCard.h"
#include "tests/dialogs/DialogTestSupport.h"

using dialog_test::kLanguages;

namespace {

struct DialogCase {
    const char* name;
    // Constructs the dialog as its callers do and opens it modally.
    std::function<void()> open;
};

std::vector<DialogCase> Dialogs() {
    return {
        {"about", [] { CAboutDlg().DoModal(); }},
        {"prompt",
         [] {
             CFileOptMsgbox dialog;
             dialog.SetPrompt(GetLangText(700));
             dialog.DoModal();
         }},
        {"password_prompt",
         [] {
             CFileOptMsgbox dialog;
             dialog.SetPasswordMode();
             dialog.DoModal();
         }},
        {"cutter_parameter",
         [] {
             CNewMotionCard card;
             CDlgCutterParameter(nullptr, &card).DoModal();
         }},
        {"tool_selection",
         [] {
             CNewMotionCard card;
             CutterInfo entry;
             entry.m_dToolIndex = 7;
             card.m_arrCutterInfo[7].Add(entry);
             CDlgToolSelection(&card.m_arrCutterInfo[7], nullptr, &card).DoModal();
         }},
        {"tool_colours",
         [] {
             CNewMotionCard card;
             CDiglogToolClrSetting dialog(nullptr, &card);
             dialog.SetToolKind(0);
             dialog.DoModal();
         }},
        {"router_rpm",
         [] {
             CNewMotionCard card;
             CDlgRouterRPMSetting(nullptr, &card).DoModal();
         }},
        {"dual_beam",
         [] {
             CNewMotionCard card;
             CDlgDualbeamParameter(nullptr, &card).DoModal();
         }},
        {"tape_head",
         [] {
             CNewMotionCard card;
             CDlgTapePara(nullptr, &card).DoModal();
         }},
        {"seal_part_library",
         [] {
             CSealPartPara record;
             CDialogSealPartLib(&record).DoModal();
         }},
        {"seal_part_cost_details",
         [] {
             CSealPartPara record;
             CDialogSealPartCostInfo(&record).DoModal();
         }},
        {"seal_part_bridges",
         [] {
             // Modeless in the program; opened modally here only so the check finds it.
             CSealPartPara record;
             CDlgSealAddBridgeInfo dialog(&record, nullptr);
             dialog.exec();
         }},
        {"extend_length", [] { CDlgExtendLength().DoModal(); }},
    };
}

// The widest line of the text as the widget's font draws it.
int TextWidth(const QWidget& widget, QString text, bool richText) {
    if (richText) {
        QTextDocument document;
        document.setHtml(text);
        text = document.toPlainText();
    }
    int widest = 0;
    for (const QString& line : text.split('\n')) {
        widest = std::max(widest, widget.fontMetrics().horizontalAdvance(line));
    }
    return widest;
}

struct Clipped {
    std::string control;
    std::string text;
    int needed;
    int available;
};

std::vector<Clipped> ClippedTexts(QDialog& dialog) {
    std::vector<Clipped> clipped;
    for (QLabel* label : dialog.findChildren<QLabel*>()) {
        if (!label->isVisible() || label->text().isEmpty() || label->wordWrap()) {
            continue;
        }
        const bool rich = label->textFormat() == Qt::RichText ||
                          (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(label->text()));
        const int needed = TextWidth(*label, label->text(), rich) + 2 * label->margin();
        const int available = label->contentsRect().width();
        if (needed > available) {
            clipped.push_back(
                {label->objectName().toStdString(), label->text().toStdString(), needed, available});
        }
    }
    for (QAbstractButton* button : dialog.findChildren<QAbstractButton*>()) {
        if (!button->isVisible() || button->text().isEmpty()) {
            continue;
        }
        QString text = button->text();
        text.remove(QRegularExpression("&(?!&)"));
        int needed = button->fontMetrics().horizontalAdvance(text);
        const QStyle* style = button->style();
        if (qobject_cast<QCheckBox*>(button) != nullptr) {
            needed += style->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, button) +
                      style->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, nullptr, button);
        } else if (qobject_cast<QRadioButton*>(button) != nullptr) {
            needed += style->pixelMetric(QStyle::PM_ExclusiveIndicatorWidth, nullptr, button) +
                      style->pixelMetric(QStyle::PM_RadioButtonLabelSpacing, nullptr, button);
        } else if (!button->icon().isNull()) {
            needed += button->iconSize().width();
        }
        const int available = button->contentsRect().width();
        if (needed > available) {
            clipped.push_back({button->objectName().toStdString(), text.toStdString(), needed, available});
        }
    }
    return clipped;
}

}  // namespace

TEST(DialogTextFit, EveryLabelAndButtonShowsItsWholeTextInBothLanguages) {
    for (const auto& language : kLanguages) {
        SCOPED_TRACE(language.name);
        dialog_test::LoadLanguage(language);
        for (const DialogCase& dialog : Dialogs()) {
            SCOPED_TRACE(dialog.name);
            bool opened = false;
            dialog_test::WhenOpen([&](QDialog& open) {
                opened = true;
                for (const Clipped& c : ClippedTexts(open)) {
                    ADD_FAILURE() << "control " << c.control << " cuts \"" << c.text << "\": it needs "
                                  << c.needed << " pixels and has " << c.available;
                }
                dialog_test::SaveScreenshot(open, std::string(dialog.name) + "_" + language.name);
                open.reject();
            });
            dialog.open();
            EXPECT_TRUE(opened);
        }
    }
    g_LangTable.Clear();
}
