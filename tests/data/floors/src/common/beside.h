#pragma once
// A text helper including the file machinery beside it.
#include "files/text_file.h"
