#pragma once
// Helpers of the dialog tests: the shipped language files, steps run on an open modal dialog,
// and pictures of dialogs for a person to look at (build/tests/screenshots/).
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <filesystem>
#include <functional>
#include <string>

#include "base/LangTable.h"

namespace dialog_test {

struct Language {
    int setting;       // g_iLanguage: 1 English, 2 Chinese
    const char* name;  // for test traces and picture names
    const char* file;
};

inline const Language kLanguages[] = {
    {1, "english", RUVIRI_LANG_DIR "/ENGLISH.txt"},
    {2, "chinese", RUVIRI_LANG_DIR "/OTHER.txt"},
};

// Loads the shipped language file into the process-wide table.
inline void LoadLanguage(const Language& language) {
    ASSERT_TRUE(std::filesystem::exists(language.file)) << language.file;
    LoadLangFile(g_LangTable, language.file);
    ASSERT_GT(g_LangTable.GetCount(), 1000) << language.file;
}

// Runs the steps on the modal dialog once its event loop runs; the steps must end the dialog.
inline void WhenOpen(std::function<void(QDialog&)> steps) {
    QTimer::singleShot(0, [steps] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr) {
            ADD_FAILURE() << "no modal dialog is open";
            return;
        }
        steps(*dialog);
    });
}

inline std::string SaveScreenshot(QWidget& widget, const std::string& name) {
    const std::filesystem::path folder(RUVIRI_SCREENSHOT_DIR);
    std::filesystem::create_directories(folder);
    const std::filesystem::path path = folder / (name + ".png");
    // A picture that was not written must not pass on one an earlier run left.
    std::filesystem::remove(path);
    EXPECT_TRUE(widget.grab().save(QString::fromStdString(path.string()), "PNG")) << path.string();
    return path.string();
}

}  // namespace dialog_test
