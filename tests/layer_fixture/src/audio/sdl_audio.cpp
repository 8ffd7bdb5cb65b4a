#include "audio/sdl_audio.h"
#include "audio/engine.h"
#include <SDL.h>
