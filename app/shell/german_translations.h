// Qt's own texts in German: the standard dialogs (files, printing, page setup, message boxes) and
// the context menus speak the program's language. The translations are Qt's, from the system's
// translation folder (Debian: qt6-translations-l10n).
#pragma once

class QCoreApplication;

namespace veltrix {

// Loads Qt's German translation into the application and makes German the default locale. False when
// the translation is not installed (Qt's texts then stay English).
bool InstallGermanTranslations(QCoreApplication& application);

}  // namespace veltrix
