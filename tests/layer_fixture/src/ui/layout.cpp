// Layout maths: free of the toolkit and of the drawing half of its own folder.
#include "ui/layout.h"
#include "model/model.h"
#include <imgui.h>
#include "ui/theme.h"
