#pragma once
// Qt's own texts (the buttons of message boxes and file dialogs, the file dialogs themselves, the
// context menus of edit fields) in the program's language, from the translations that Qt ships.
#include <QString>

namespace ruviri {

// The locale whose Qt translations go with the language setting: "zh_CN" for language 2, and an
// empty name for English, which are Qt's own texts.
QString QtLocaleOf(int language);

// Installs the "qtbase" translation for the language setting into the application, in place of
// the one installed before; English removes it. Safe to call again with the same setting. A
// translation that cannot be loaded gives one log line, and Qt's English texts stay.
// Returns whether Qt's texts are now in the language.
bool UseQtTranslations(int language);

}  // namespace ruviri
