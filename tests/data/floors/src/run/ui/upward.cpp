// A feature's screen including the floor above it.
#include "mainwindow/ui/model_commands.h"
