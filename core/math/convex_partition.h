#pragma once

// Decomposition of polygons into convex parts: holes are joined to their
// outline by two-way bridges, each outline is cut into triangles by ear
// clipping, and triangles are merged back across every diagonal whose
// removal keeps both of its ends convex (Hertel-Mehlhorn).

#include "core/templates/vector.h"

struct Vector2;

// Outlines in any orientation, holes inside them. False when an outline has
// fewer than 3 points, a hole cannot be joined to an outline (none of its
// vertices sees one), or no ear is left to cut (self-crossing input).
bool convex_partition(const Vector<Vector<Vector2>> &p_outlines, const Vector<Vector<Vector2>> &p_holes, Vector<Vector<Vector2>> &r_parts);
