#include "audio/engine.h"
#include <boost/lockfree/spsc_queue.hpp>
#include <SDL.h>
