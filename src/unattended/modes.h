// The unattended modes that the command line asks for, made for App::create.
#pragma once

#include "app/app_services.h"
#include "app/cmdline.h"

// Picture mode for "--shots" (at the "--size" size, else the default one, and with the
// "--only" names), the self-test for "--selftest"; nothing without either. The other
// services are the program's own.
AppServices make_unattended_modes(const Options& options);
