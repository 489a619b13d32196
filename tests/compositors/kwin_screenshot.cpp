// Reads one of KWin's outputs back through its ScreenShot2 D-Bus interface
// and writes it to stdout as a binary PPM, in device pixels:
//
//   vimb_kwin_screenshot OUTPUT-NAME > shot.ppm
//
// KWin answers only a program that a desktop file lists with the interface
// in X-KDE-DBUS-Restricted-Interfaces (the KWin rig writes that file). The
// image comes through a pipe, raw rows of QImage's 32-bit formats, stride
// bytes apart; it is read while the call waits, as KWin may write before
// or after it replies.
#include <systemd/sd-bus.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

int Fail(const std::string& what) {
  std::fprintf(stderr, "vimb_kwin_screenshot: %s\n", what.c_str());
  return 1;
}

struct TImageInfo {
  std::uint32_t Width = 0;
  std::uint32_t Height = 0;
  std::uint32_t Stride = 0;
  std::uint32_t Format = 0;
};

// The reply's a{sv}: width, height, stride and format, each a u.
int ReadInfo(sd_bus_message* reply, TImageInfo& info) {
  int r = sd_bus_message_enter_container(reply, 'a', "{sv}");
  while (r >= 0 && (r = sd_bus_message_enter_container(reply, 'e', "sv")) > 0) {
    const char* key = nullptr;
    r = sd_bus_message_read(reply, "s", &key);
    if (r < 0) {
      break;
    }
    const std::string name = key;
    std::uint32_t* field = name == "width"    ? &info.Width
                           : name == "height" ? &info.Height
                           : name == "stride" ? &info.Stride
                           : name == "format" ? &info.Format
                                              : nullptr;
    const char* contents = nullptr;
    if (field != nullptr && sd_bus_message_peek_type(reply, nullptr, &contents) > 0 &&
        std::strcmp(contents, "u") == 0) {
      r = sd_bus_message_read(reply, "v", "u", field);
    } else {
      r = sd_bus_message_skip(reply, "v");
    }
    if (r >= 0) {
      r = sd_bus_message_exit_container(reply);
    }
  }
  return r < 0 ? r : sd_bus_message_exit_container(reply);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    return Fail("usage: vimb_kwin_screenshot OUTPUT-NAME");
  }
  int pipeFds[2];
  if (pipe(pipeFds) != 0) {
    return Fail("pipe failed");
  }
  sd_bus* bus = nullptr;
  if (sd_bus_open_user(&bus) < 0) {
    return Fail("no session bus");
  }
  std::vector<std::uint8_t> raw;
  std::thread reader([&] {
    std::uint8_t chunk[65536];
    for (ssize_t n; (n = read(pipeFds[0], chunk, sizeof chunk)) > 0;) {
      raw.insert(raw.end(), chunk, chunk + n);
    }
  });
  sd_bus_error error = SD_BUS_ERROR_NULL;
  sd_bus_message* reply = nullptr;
  const int r = sd_bus_call_method(bus, "org.kde.KWin", "/org/kde/KWin/ScreenShot2",
                                   "org.kde.KWin.ScreenShot2", "CaptureScreen", &error, &reply,
                                   "sa{sv}h", argv[1], 1, "native-resolution", "b", 1, pipeFds[1]);
  close(pipeFds[1]);
  reader.join();
  if (r < 0) {
    return Fail(std::string("CaptureScreen failed: ") +
                (error.message != nullptr ? error.message : std::strerror(-r)));
  }
  TImageInfo info;
  if (ReadInfo(reply, info) < 0 || info.Width == 0 || info.Height == 0 ||
      info.Stride < info.Width * 4) {
    return Fail("an unexpected reply");
  }
  if (raw.size() < static_cast<std::size_t>(info.Stride) * info.Height) {
    return Fail("a short image: " + std::to_string(raw.size()) + " bytes");
  }
  // QImage's RGB32 and ARGB32 formats (4 to 6) are 0xAARRGGBB words: B, G,
  // R, A in memory on this little-endian machine; its RGBX8888 and RGBA8888
  // formats (16 to 18) are R, G, B, A bytes.
  const bool bytesInOrder = info.Format >= 16 && info.Format <= 18;
  if (!bytesInOrder && (info.Format < 4 || info.Format > 6)) {
    return Fail("an image in QImage format " + std::to_string(info.Format));
  }
  const int red = bytesInOrder ? 0 : 2;
  const int blue = bytesInOrder ? 2 : 0;
  std::printf("P6\n%u %u\n255\n", info.Width, info.Height);
  std::vector<std::uint8_t> row(static_cast<std::size_t>(info.Width) * 3);
  for (std::uint32_t y = 0; y < info.Height; ++y) {
    const std::uint8_t* in = raw.data() + static_cast<std::size_t>(y) * info.Stride;
    for (std::uint32_t x = 0; x < info.Width; ++x) {
      row[x * 3] = in[x * 4 + red];
      row[x * 3 + 1] = in[x * 4 + 1];
      row[x * 3 + 2] = in[x * 4 + blue];
    }
    std::fwrite(row.data(), 1, row.size(), stdout);
  }
  sd_bus_message_unref(reply);
  sd_bus_unref(bus);
  return 0;
}
