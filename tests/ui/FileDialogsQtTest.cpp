#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QPointer>
#include <QTemporaryDir>
#include <QTimer>
#include <fstream>
#include <memory>

#include "app/operator/FileChooser.h"
#include "ui/FileDialogsQt.h"

namespace {

struct FilterCase {
    const char* mfc;
    QStringList qt;
};

TEST(QtFileDialogs, MfcFiltersBecomeQtNameFilters) {
    const FilterCase cases[] = {
        {"Path Files (*.lip)|*.lip||", {"Path Files (*.lip)"}},
        {"Drawings (*.dxf;*.plt)|*.dxf;*.plt|All (*.*)|*.*||", {"Drawings (*.dxf *.plt)", "All (*)"}},
        // The description's own pattern list may differ from the real one: the real one holds.
        {"All Support File(*.plt *.dxf)|*.plt;*.dxf; *.krv|", {"All Support File (*.plt *.dxf *.krv)"}},
        {"No patterns", {"No patterns"}},
        {"", {}},
        {"||", {}},
    };
    for (const FilterCase& c : cases) {
        SCOPED_TRACE(c.mfc);
        EXPECT_EQ(ruviri::QtNameFilters(CString(c.mfc)), c.qt);
    }
}

// Answers the file dialog that comes up with the name, or cancels it for an empty one. The
// dialog may still be reading its folder and refuse the first answer: it is answered again until
// it has closed.
void AnswerWhenShown(const QString& name) {
    auto* timer = new QTimer(qApp);
    auto answered = std::make_shared<QPointer<QFileDialog>>();
    auto seen = std::make_shared<bool>(false);
    QObject::connect(timer, &QTimer::timeout, [timer, name, answered, seen] {
        QFileDialog* dialog = *answered;
        if (!*seen) {
            for (QWidget* widget : QApplication::topLevelWidgets()) {
                auto* candidate = qobject_cast<QFileDialog*>(widget);
                if (candidate && candidate->isVisible()) {
                    dialog = candidate;
                    *answered = candidate;
                    *seen = true;
                    break;
                }
            }
        }
        if (!*seen)
            return;
        if (!dialog || !dialog->isVisible()) {
            timer->stop();
            timer->deleteLater();
            return;
        }
        if (name.isEmpty()) {
            dialog->reject();
        } else {
            if (auto* edit = dialog->findChild<QLineEdit*>("fileNameEdit"))
                edit->setText(name);
            QMetaObject::invokeMethod(dialog, "accept");
        }
    });
    timer->start(20);
}

TEST(QtFileDialogs, TheInstalledChooserAnswersTheDocumentsRequests) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString drawing = folder.filePath("square.dxf");
    std::ofstream(drawing.toStdString()) << "0\nEOF\n";
    ruviri::InstallQtFileDialogs();
    FileChooserRequest open;
    open.filter = "Drawings (*.dxf)|*.dxf||";
    AnswerWhenShown(drawing);
    const std::optional<CString> chosen = ChooseFile(open);
    ASSERT_TRUE(chosen.has_value());
    EXPECT_EQ(QString::fromUtf8(chosen->GetString()), drawing);

    AnswerWhenShown(QString());
    EXPECT_FALSE(ChooseFile(open).has_value());

    // A save gets the default extension when the operator types none.
    FileChooserRequest save;
    save.mode = FileChooserMode::Save;
    save.defaultExtension = "krv";
    save.filter = "KRV (*.krv)|*.krv||";
    AnswerWhenShown(folder.filePath("job"));
    const std::optional<CString> saved = ChooseFile(save);
    ASSERT_TRUE(saved.has_value());
    EXPECT_EQ(QString::fromUtf8(saved->GetString()), folder.filePath("job.krv"));
    SetFileChooser({});
}

}  // namespace
