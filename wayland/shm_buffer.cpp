/*
 * Sets up one block of anonymous shared memory and shows it to both sides: mapped here as the
 * image's pixels, and handed to the compositor as a wl_buffer through a short-lived pool. The
 * release listener clears the busy flag that Attached() sets, so the picture can be drawn into
 * again.
 */
#include "wayland/shm_buffer.h"

#include <sys/mman.h>
#include <unistd.h>

#include "saver/program_error.h"

namespace wayland {

namespace {

// Closes the file descriptor when the set-up is done with it.
struct TFile {
  int Fd;
  ~TFile() {
    if (Fd >= 0) {
      close(Fd);
    }
  }
};

}  // namespace

TShmBuffer::TShmBuffer(wl_shm* shm, std::int32_t width, std::int32_t height) {
  // XRGB8888 takes four bytes a pixel: 100 by 50 gives a stride of 400 and 20000 bytes.
  const std::int32_t stride = width * 4;
  FBytes = static_cast<std::size_t>(stride) * static_cast<std::size_t>(height);
  const TFile file{memfd_create("vimb-buffer", MFD_CLOEXEC)};
  // A new memfd is empty, and touching a mapping beyond the file's end would raise SIGBUS, so it
  // gets its size first.
  if (file.Fd < 0 || ftruncate(file.Fd, static_cast<off_t>(FBytes)) < 0) {
    throw saver::TProgramError("cannot make shared memory for a picture", saver::StatusFailure);
  }
  void* pixels = mmap(nullptr, FBytes, PROT_READ | PROT_WRITE, MAP_SHARED, file.Fd, 0);
  if (pixels == MAP_FAILED) {
    throw saver::TProgramError("cannot map shared memory for a picture", saver::StatusFailure);
  }
  FImage = {static_cast<std::uint32_t*>(pixels), width, height, width};
  wl_shm_pool* pool = wl_shm_create_pool(shm, file.Fd, static_cast<std::int32_t>(FBytes));
  FBuffer.reset(wl_shm_pool_create_buffer(pool, 0, width, height, stride, WL_SHM_FORMAT_XRGB8888));
  // The buffer keeps the pool's memory.
  wl_shm_pool_destroy(pool);
  // libwayland keeps the pointer to the listener, not a copy, hence static.
  static const wl_buffer_listener listener{
      [](void* data, wl_buffer*) { static_cast<TShmBuffer*>(data)->FBusy = false; }};
  wl_buffer_add_listener(FBuffer.get(), &listener, this);
}

TShmBuffer::~TShmBuffer() {
  // Dropped by hand: members are destroyed only after this body, when the pixels would already be
  // unmapped.
  FBuffer.reset();
  munmap(FImage.Pixels, FBytes);
}

}  // namespace wayland
