#pragma once

namespace idle::logind {

// logind's names on the system bus.
inline constexpr const char* Service = "org.freedesktop.login1";
inline constexpr const char* ManagerPath = "/org/freedesktop/login1";
inline constexpr const char* ManagerInterface = "org.freedesktop.login1.Manager";
inline constexpr const char* SessionInterface = "org.freedesktop.login1.Session";

}  // namespace idle::logind
