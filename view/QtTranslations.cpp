/*
 * Keeps one Qt translator at most in the application and exchanges it when the language setting
 * leads to another locale. The translator and the locale last asked for share one function-local
 * static, which UseQtTranslations compares with before it does any work.
 */
#include "view/QtTranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>
#include <memory>
#include <string>

#include "base/Log.h"

namespace ruviri {

namespace {

struct Installed {
    std::unique_ptr<QTranslator> translator;
    // The locale last asked for, loaded or not: a missing translation is logged once.
    QString locale;
};

Installed& Current() {
    static Installed installed;
    return installed;
}

}  // namespace

QString QtLocaleOf(int language) {
    return language == 2 ? QStringLiteral("zh_CN") : QString();
}

bool UseQtTranslations(int language) {
    Installed& current = Current();
    const QString locale = QtLocaleOf(language);
    // The stored locale starts out null, which equals the empty one, so a first call for English
    // returns true without touching the application. After a failed load the same setting returns
    // false here, with no second attempt.
    if (locale == current.locale)
        return locale.isEmpty() || current.translator != nullptr;
    if (current.translator != nullptr) {
        QCoreApplication::removeTranslator(current.translator.get());
        current.translator.reset();
    }
    current.locale = locale;
    if (locale.isEmpty())
        return true;
    auto translator = std::make_unique<QTranslator>();
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    if (!translator->load("qtbase_" + locale, folder)) {
        WriteLog(("The translation of Qt's own texts qtbase_" + locale.toStdString() + ".qm is not in " +
                  folder.toStdString() + ": Qt's buttons and file dialogs stay in English")
                     .c_str());
        return false;
    }
    QCoreApplication::installTranslator(translator.get());
    current.translator = std::move(translator);
    return true;
}

}  // namespace ruviri
