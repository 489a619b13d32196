#pragma once

// Every X11 header the program uses, through this one: Xlib's macros must
// not rename what the portable code declares.
#include <X11/Xatom.h>
#include <X11/Xft/Xft.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xrender.h>
#include <X11/extensions/dpms.h>
#include <X11/keysym.h>

// A stacking-order constant (the program never restacks a window) that would
// rename rain::IRandomSource::Below.
#undef Below
