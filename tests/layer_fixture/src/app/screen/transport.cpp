#include "app/screen/transport.h"
#include <imgui.h>
#include "app/app.h"
#include "unattended/shots.h"
  #  include "window/input.h"
// #include "unattended/selftest.h"
