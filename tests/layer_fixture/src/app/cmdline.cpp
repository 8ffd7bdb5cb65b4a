#include "app/cmdline.h"
#include "platform/platform.h"
#include "model/model.h"
