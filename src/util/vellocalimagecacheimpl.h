// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

#ifndef VELLOCALIMAGECACHEIMPL_H
#define VELLOCALIMAGECACHEIMPL_H

#include "velimagecache.h"

/**
 * @deprecated The former base class of VelImageCache, now part of it: use
 * VelImageCache. The name stays for one release.
 */
using VelLocalImageCacheImplementation [[deprecated("use VelImageCache")]] = VelImageCache;

#endif
