# Settings that make a build the same bytes wherever and whenever it runs, for
# the release builds (scripts/release, the release-* presets). Time stamps come
# from SOURCE_DATE_EPOCH, which scripts/release takes from the commit.

# Debug information and __FILE__ name the source archive's folder
# (vimb-VERSION/...), not this checkout's. GCC tries the last matching map
# first, so the build folder (which may lie inside the source folder) wins.
add_compile_options(
  -ffile-prefix-map=${PROJECT_SOURCE_DIR}=${PROJECT_NAME}-${PROJECT_VERSION}
  -ffile-prefix-map=${PROJECT_BINARY_DIR}=${PROJECT_NAME}-${PROJECT_VERSION}/build)

if(WIN32)
  # A PE file carries its link time in its header unless told otherwise. The
  # shipped vimb.scr and its .debug are rewritten by objcopy (app/), which
  # stamps SOURCE_DATE_EPOCH instead: this keeps the link's own output fixed
  # too, should a step ever ship it as it is.
  add_link_options(-Wl,--no-insert-timestamp)
endif()
