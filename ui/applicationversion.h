#ifndef APPLICATIONVERSION_H
#define APPLICATIONVERSION_H

// The application's version: the start-up logs and sets it, the About screen
// shows it. The build defines it once, for the engine's User-Agent too.
#ifndef PALVINE_VERSION
#error "PALVINE_VERSION must be defined by the build"
#endif
inline constexpr char kApplicationVersion[] = PALVINE_VERSION;

#endif  // APPLICATIONVERSION_H
