#pragma once
// A rules header that reaches up into the screens.
#include "ui/screen.hpp"
