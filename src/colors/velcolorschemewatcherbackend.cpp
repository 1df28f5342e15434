/*
 * Defines the destructor out of line; the header only declares it.
 */
#include "velcolorschemewatcherbackend.h"

VelColorSchemeWatcherBackend::~VelColorSchemeWatcherBackend() = default;
