#pragma once
// A core file naming a Qt header.
#include <QString>
