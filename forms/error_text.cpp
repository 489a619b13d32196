/*
 * Completes a message with a closing full stop where one is missing.
 */
#include "forms/error_text.h"

namespace forms {

std::string ErrorBoxText(std::string_view message) {
  std::string text(message);
  // Compared unsigned, so a last byte of 0x80 or more gets the stop too.
  if (!text.empty() && static_cast<unsigned char>(text.back()) > '.') {
    text += '.';
  }
  return text;
}

}  // namespace forms
