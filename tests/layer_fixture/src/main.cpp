#include "app/app.h"
#include "unattended/shots.h"
#include "window/runner.h"
