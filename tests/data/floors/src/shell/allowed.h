#pragma once
// The kit including the core below it: no complaint.
#include <QWidget>

#include "model/model.h"
