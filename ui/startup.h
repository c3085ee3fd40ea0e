// The process start-up and shut-down, and its steps: the catalogue of the
// system locale, the data folder and the argument handed to the engine.
#ifndef STARTUP_H
#define STARTUP_H

#include <QByteArray>
#include <QString>
#include <QTranslator>

#include <memory>

inline constexpr char kOrganisationName[] = "Morvantine";
inline constexpr char kApplicationName[] = "Vyx Selvo Networking Palvine";

// "palvine-ui_" + the locale's name, e.g. "palvine-ui_de_DE".
QString catalogueName(const QString& localeName);
// Arabic catalogues turn the application right to left.
bool isRightToLeftCatalogue(const QString& catalogueName);

// Loads the catalogue of the system locale from the resource bundle; when it
// loaded, installs it on the application and sets the layout direction for
// Arabic. The translator has no parent and must outlive the application's use
// of it.
std::unique_ptr<QTranslator> installSystemCatalogue();

// Qt's own catalogue for the language of `localeName` (standard buttons, the
// file dialog) from Qt's translations folder, installed when it loaded. An
// empty name loads nothing: a locale without our catalogue stays English
// throughout.
std::unique_ptr<QTranslator> installQtCatalogue(const QString& localeName);

// The organisation and application names, the version, and the window icon
// that every window and dialog without an icon of its own takes.
void setApplicationIdentity();

// The first argument after the program name, decoded as UTF-8 and encoded in
// the local 8-bit encoding; empty without one. Further arguments are ignored.
QByteArray startupArgument(int argc, const char* const* argv);

// The data folder ".selvo-palvine" in `home`, created owner-only when missing;
// returns its absolute path whether or not it could be created.
QString ensureDataFolder(const QString& home);

// The whole process: start-up, the window and its event loop, shut-down.
// Returns the exit status: 2 when the log did not start or another instance
// runs, otherwise the event loop's.
int runApplication(int& argc, char** argv);

#endif  // STARTUP_H
