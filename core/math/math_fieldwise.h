#pragma once

// Field-wise assignment for the inspector: when one component of a math
// property is edited on several objects at once, each object keeps its own
// value and takes only the edited component. Each overload returns a copy of
// p_target with the component named p_field taken from p_source; a name the
// type doesn't have (names are case-sensitive) leaves the copy unchanged,
// silently.

class String;
class Variant;
struct AABB;
struct Basis;
struct Plane;
struct Projection;
struct Quaternion;
struct Rect2;
struct Rect2i;
struct Transform2D;
struct Transform3D;
struct Vector2;
struct Vector2i;
struct Vector3;
struct Vector3i;
struct Vector4;
struct Vector4i;

// "x", "y".
Vector2 fieldwise_assign(const Vector2 &p_target, const Vector2 &p_source, const String &p_field);
Vector2i fieldwise_assign(const Vector2i &p_target, const Vector2i &p_source, const String &p_field);
// "x", "y" of the position, "w", "h" of the size.
Rect2 fieldwise_assign(const Rect2 &p_target, const Rect2 &p_source, const String &p_field);
Rect2i fieldwise_assign(const Rect2i &p_target, const Rect2i &p_source, const String &p_field);
// "x", "y", "z".
Vector3 fieldwise_assign(const Vector3 &p_target, const Vector3 &p_source, const String &p_field);
Vector3i fieldwise_assign(const Vector3i &p_target, const Vector3i &p_source, const String &p_field);
// "xx", "xy" (x column), "yx", "yy" (y column), "ox", "oy" (origin).
Transform2D fieldwise_assign(const Transform2D &p_target, const Transform2D &p_source, const String &p_field);
// "x", "y", "z", "w".
Vector4 fieldwise_assign(const Vector4 &p_target, const Vector4 &p_source, const String &p_field);
Vector4i fieldwise_assign(const Vector4i &p_target, const Vector4i &p_source, const String &p_field);
// "x", "y", "z" of the normal, "d".
Plane fieldwise_assign(const Plane &p_target, const Plane &p_source, const String &p_field);
// "x", "y", "z", "w".
Quaternion fieldwise_assign(const Quaternion &p_target, const Quaternion &p_source, const String &p_field);
// "px", "py", "pz" of the position, "sx", "sy", "sz" of the size.
AABB fieldwise_assign(const AABB &p_target, const AABB &p_source, const String &p_field);
// Row letter then column letter: "xx" .. "zz" as the basis stores its rows.
Basis fieldwise_assign(const Basis &p_target, const Basis &p_source, const String &p_field);
// The basis as for Basis, then "xo", "yo", "zo" of the origin.
Transform3D fieldwise_assign(const Transform3D &p_target, const Transform3D &p_source, const String &p_field);
// Column letter then component letter, column by column: "xx" .. "xw",
// "yx" .. "yw", "zx" .. "zw"; the fourth column is "xo", "yo", "zo", "wo".
Projection fieldwise_assign(const Projection &p_target, const Projection &p_source, const String &p_field);

// The form the inspector calls: both values of one math type, the result a
// new value of that type. Different types, or a type without named fields,
// are reported and give p_target back.
Variant fieldwise_assign(const Variant &p_target, const Variant &p_source, const String &p_field);
