#ifndef APPLICATIONVERSION_H
#define APPLICATIONVERSION_H

// The application's version: the start-up logs and sets it, the About screen
// shows it.
inline constexpr char kApplicationVersion[] = "1.6.0.2511111";

#endif  // APPLICATIONVERSION_H
