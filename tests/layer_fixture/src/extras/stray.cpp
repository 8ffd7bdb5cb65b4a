#include "base/geometry.h"
