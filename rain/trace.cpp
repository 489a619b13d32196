/*
 * Turns a trace event into its line of text by visiting the variant with one lambda per event
 * type, each handing its fields to a shared printf-style helper.
 */
#include "rain/trace.h"

#include <cstdio>

namespace rain {

namespace {

// Inherits the call operators of all its lambdas, so overload resolution picks the one for the
// event held; an event type without a lambda would not compile.
template <class... Ts>
struct Overloaded : Ts... {
  using Ts::operator()...;
};
// Spelled out: clang 14 deduces no aggregate's template arguments by itself.
template <class... Ts>
Overloaded(Ts...) -> Overloaded<Ts...>;

std::string Format(const char* pattern, auto... args) {
  // snprintf cuts a longer line to 95 characters plus the terminator.
  char line[96];
  std::snprintf(line, sizeof line, pattern, args...);
  return line;
}

}  // namespace

std::string FormatEvent(const TTraceEvent& event) {
  return std::visit(Overloaded{
                        [](const TRandEvent& e) { return Format("rand %d %d", e.N, e.Value); },
                        [](const TFillEvent& e) {
                          return Format("fill %d %d %d %d %02X%02X%02X", e.Rect.Left, e.Rect.Top,
                                        e.Rect.Right, e.Rect.Bottom, RedOf(e.Color),
                                        GreenOf(e.Color), BlueOf(e.Color));
                        },
                        [](const TTextEvent& e) {
                          return Format("text %d %d %c %02X%02X%02X", e.X, e.Y, e.Glyph,
                                        RedOf(e.Color), GreenOf(e.Color), BlueOf(e.Color));
                        },
                        [](const TTickEvent& e) { return Format("tick %d", e.Tick); },
                    },
                    event);
}

}  // namespace rain
