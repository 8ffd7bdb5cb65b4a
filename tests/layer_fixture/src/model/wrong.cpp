// A model file that reaches up into the App and into the window's libraries.
#include "model/model.h"

#include <nlohmann/json.hpp>
#include <vector>

#include "app/app.h"
#include <SDL2/SDL.h>
#include <imgui/imgui.h>
