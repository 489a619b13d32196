#pragma once

#include <fontconfig/fontconfig.h>

namespace raster {

// fontconfig's configuration and caches, loaded on the first font looked
// up: freed once every font that uses them has gone, so a run ends with
// nothing of fontconfig's left behind.
class TFontconfigSession {
 public:
  TFontconfigSession() = default;
  ~TFontconfigSession() { FcFini(); }
  TFontconfigSession(const TFontconfigSession&) = delete;
  TFontconfigSession& operator=(const TFontconfigSession&) = delete;
};

}  // namespace raster
