/*
 * Defines the block's x as shared mutable state, starting at -7.0.
 */
#include "scene/body_tables.h"

double blockX = kBlockStartX;
