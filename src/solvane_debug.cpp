/*
 * Defines the library's logging category, with debug and info messages off by default.
 */
#include "solvane_debug_p.h"

Q_LOGGING_CATEGORY(SOLVANE_LOG, "solvane", QtWarningMsg)
