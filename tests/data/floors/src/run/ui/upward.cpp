// A feature's screen including the floor above it.
#include "mainwindow/model_commands.h"
