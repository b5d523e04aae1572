// The file machinery including the text helpers beside it.
#include "common/numbers.h"
