// The toggle value components are plain data; this file anchors them in the library.
#include "ui/toggles.hpp"
