#include "ui/FileDialogsQt.h"

#include <QApplication>
#include <QFileDialog>
#include <QRegularExpression>
#include <QWidget>

#include "app/operator/FileCommands.h"

namespace ruviri {

namespace {

// Patterns as the dialog takes them: separated by spaces, "*.*" meaning every file.
QString QtPatterns(const QString& mfcPatterns) {
    QStringList patterns;
    for (QString pattern : mfcPatterns.split(QRegularExpression("[;\\s]+"), Qt::SkipEmptyParts)) {
        patterns.push_back(pattern == "*.*" ? QString("*") : pattern);
    }
    return patterns.join(' ');
}

QWidget* DialogParent() {
    return QApplication::activeWindow();
}

}  // namespace

QStringList QtNameFilters(const CString& mfcFilter) {
    const QStringList parts = QString::fromUtf8(mfcFilter.GetString()).split('|');
    QStringList filters;
    for (int i = 0; i < parts.size(); i += 2) {
        const QString description = parts[i].trimmed();
        if (description.isEmpty()) {
            continue;
        }
        const QString patterns = i + 1 < parts.size() ? QtPatterns(parts[i + 1]) : QString();
        // The description already names its patterns in MFC's form; Qt reads the patterns from the
        // last parenthesis, so that is replaced by the real list.
        QString name = description;
        const int open = name.lastIndexOf('(');
        if (open >= 0 && name.endsWith(')')) {
            name = name.left(open).trimmed();
        }
        filters.push_back(patterns.isEmpty() ? description : name + " (" + patterns + ")");
    }
    return filters;
}

std::optional<CString> ShowQtFileDialog(const FileChooserRequest& request) {
    QFileDialog dialog(DialogParent());
    const bool save = request.mode == FileChooserMode::Save;
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    if (save && (request.options & OFN_OVERWRITEPROMPT) == 0) {
        dialog.setOption(QFileDialog::DontConfirmOverwrite);
    }
    const QStringList filters = QtNameFilters(request.filter);
    if (!filters.isEmpty()) {
        dialog.setNameFilters(filters);
    }
    if (!request.defaultExtension.IsEmpty()) {
        dialog.setDefaultSuffix(QString::fromUtf8(request.defaultExtension.GetString()));
    }
    if (!request.initialName.IsEmpty()) {
        dialog.selectFile(QString::fromUtf8(request.initialName.GetString()));
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return std::nullopt;
    }
    return CString(dialog.selectedFiles().front().toUtf8().constData());
}

void InstallQtFileDialogs() {
    SetFileChooser(&ShowQtFileDialog);
    SetFolderChooser([](const CString& title) -> std::optional<CString> {
        const QString folder = QFileDialog::getExistingDirectory(
            DialogParent(), QString::fromUtf8(title.GetString()), QString(), QFileDialog::ShowDirsOnly);
        if (folder.isEmpty()) {
            return std::nullopt;
        }
        return CString(folder.toUtf8().constData());
    });
}

}  // namespace ruviri
