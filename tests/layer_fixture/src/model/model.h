#pragma once
#include <vector>
#include "base/geometry.h"
