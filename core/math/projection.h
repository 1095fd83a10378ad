#pragma once

// 4x4 float matrix for camera and light projections, held as four columns.
// View space looks down -Z; the builders put clip depth -1 on the near plane
// and +1 on the far plane (perspective: w_clip = -z_view). Angles given to the
// builders are in degrees.

#include "core/math/vector4.h"

class String;
struct AABB;
struct Plane;
struct Rect2;
struct Transform3D;
struct Vector2;
struct Vector3;
template <typename T>
class Vector;

// 64 bytes.
struct [[nodiscard]] Projection {
	// Frustum planes, numbered as get_projection_planes returns them.
	enum Planes {
		PLANE_NEAR,
		PLANE_FAR,
		PLANE_LEFT,
		PLANE_TOP,
		PLANE_RIGHT,
		PLANE_BOTTOM,
	};

	// x, y, z, w; columns[c][r] is the element in row r, column c.
	Vector4 columns[4] = {
		{ 1, 0, 0, 0 },
		{ 0, 1, 0, 0 },
		{ 0, 0, 1, 0 },
		{ 0, 0, 0, 1 },
	};

	constexpr Projection() = default;
	constexpr Projection(const Vector4 &p_x, const Vector4 &p_y, const Vector4 &p_z, const Vector4 &p_w) :
			columns{ p_x, p_y, p_z, p_w } {}
	// The basis columns with a 0 below, the origin with a 1 below.
	explicit Projection(const Transform3D &p_transform);

	_FORCE_INLINE_ Vector4 &operator[](int p_column) { return columns[p_column]; }
	_FORCE_INLINE_ const Vector4 &operator[](int p_column) const { return columns[p_column]; }

	// ---- builders (each starts from the identity and runs its setter) ----

	static Projection create_perspective(float p_fovy_degrees, float p_aspect, float p_z_near, float p_z_far, bool p_flip_fov = false);
	static Projection create_perspective_hmd(float p_fovy_degrees, float p_aspect, float p_z_near, float p_z_far, bool p_flip_fov, int p_eye, float p_intraocular_dist, float p_convergence_dist);
	static Projection create_for_hmd(int p_eye, float p_aspect, float p_intraocular_dist, float p_display_width, float p_display_to_lens, float p_oversample, float p_z_near, float p_z_far);
	static Projection create_orthogonal(float p_left, float p_right, float p_bottom, float p_top, float p_z_near, float p_z_far);
	static Projection create_orthogonal_aspect(float p_size, float p_aspect, float p_z_near, float p_z_far, bool p_flip_fov = false);
	static Projection create_frustum(float p_left, float p_right, float p_bottom, float p_top, float p_near, float p_far);
	static Projection create_frustum_aspect(float p_size, float p_aspect, const Vector2 &p_offset, float p_near, float p_far, bool p_flip_fov = false);
	// The 0-to-1, near-high depth form.
	static Projection create_depth_correction(bool p_flip_y);
	static Projection create_light_atlas_rect(const Rect2 &p_rect);
	static Projection create_fit_aabb(const AABB &p_aabb);

	// ---- setters ----

	// With p_flip_fov the angle is horizontal. A zero depth range, a zero
	// aspect or a zero half-angle sine leaves the matrix as it was, silently.
	void set_perspective(float p_fovy_degrees, float p_aspect, float p_z_near, float p_z_far, bool p_flip_fov = false);
	// One eye of a stereo pair (1 left, 2 right, anything else centred),
	// the frusta converging at p_convergence_dist.
	void set_perspective(float p_fovy_degrees, float p_aspect, float p_z_near, float p_z_far, bool p_flip_fov, int p_eye, float p_intraocular_dist, float p_convergence_dist);
	// One eye of a head-mounted display's lens layout; eyes other than 1
	// and 2 leave the matrix as it was.
	void set_for_hmd(int p_eye, float p_aspect, float p_intraocular_dist, float p_display_width, float p_display_to_lens, float p_oversample, float p_z_near, float p_z_far);
	// Not checked: equal bounds give infinities.
	void set_orthogonal(float p_left, float p_right, float p_bottom, float p_top, float p_z_near, float p_z_far);
	// p_size is the height with p_flip_fov, else the width over the aspect.
	void set_orthogonal(float p_size, float p_aspect, float p_z_near, float p_z_far, bool p_flip_fov = false);
	// Empty or inverted bounds are reported and leave the matrix as it was.
	void set_frustum(float p_left, float p_right, float p_bottom, float p_top, float p_near, float p_far);
	void set_frustum(float p_size, float p_aspect, const Vector2 &p_offset, float p_near, float p_far, bool p_flip_fov = false);
	// Converts the builders' clip depth to the 0-to-1 range (p_remap_z) and
	// puts the near plane at the high end (p_reverse_z).
	void set_depth_correction(bool p_flip_y = true, bool p_reverse_z = true, bool p_remap_z = true);
	// Maps -1..1 to 0..1 on x, y and z.
	void set_light_bias();
	// Maps 0..1 into the rectangle (shadow atlas cells).
	void set_light_atlas_rect(const Rect2 &p_rect);
	// Maps the box to -1..1 on every axis; z is not flipped.
	void set_fit_aabb(const AABB &p_aabb);
	void set_identity();
	void set_zero();
	void set_scale(const Vector3 &p_scale);

	// ---- modifiers ----

	// Moves the near plane of a perspective matrix, keeping the far plane.
	void adjust_perspective_znear(float p_new_znear);
	Projection perspective_znear_adjusted(float p_new_znear) const;
	// Shifts the clip-space x and y of every point (temporal anti-aliasing).
	void add_jitter_offset(const Vector2 &p_offset);
	Projection jitter_offseted(const Vector2 &p_offset) const;
	void flip_y();
	Projection flipped_y() const;
	// Gauss-Jordan with partial pivoting. A zero pivot is reported and the
	// matrix is left as it was.
	void invert();
	Projection inverse() const;

	// ---- queries ----

	// The distances of the planes; degenerate matrices give infinities or NaN.
	float get_z_near() const;
	float get_z_far() const;
	Vector2 get_viewport_half_extents() const;
	Vector2 get_far_plane_half_extents() const;
	float get_aspect() const;
	// The horizontal field of view in degrees, off-centre frusta included.
	float get_fov() const;
	float get_lod_multiplier() const;
	int get_pixels_per_meter(int p_for_pixel_width) const;
	bool is_orthogonal() const;
	// Full expansion in single precision, no pivoting.
	float determinant() const;

	// Outward normals, in view space. An unknown index gives the zero plane.
	Plane get_projection_plane(Planes p_plane) const;
	// The six planes in Planes order, moved into the transform's space.
	Vector<Plane> get_projection_planes(const Transform3D &p_transform) const;
	// The eight frustum corners moved by the transform: far plane first, each
	// plane's corners in the order left-top, left-bottom, right-top,
	// right-bottom. Planes without a common point are reported and give false.
	bool get_endpoints(const Transform3D &p_transform, Vector3 *p_8points) const;

	Vector4 xform(const Vector4 &p_vec4) const;
	// (normal, d) as a homogeneous vector through the matrix; not normalised.
	Plane xform_plane(const Plane &p_plane) const;
	// Through the transposed matrix.
	Vector4 xform_transposed(const Vector4 &p_vec4) const;

	// Identical columns, NaN matching NaN.
	bool is_same(const Projection &p_projection) const;

	// this * m applies m first.
	Projection operator*(const Projection &p_matrix) const;
	Vector4 operator*(const Vector4 &p_vec4) const { return xform(p_vec4); }

	constexpr bool operator==(const Projection &p_projection) const {
		return columns[0] == p_projection.columns[0] && columns[1] == p_projection.columns[1] && columns[2] == p_projection.columns[2] && columns[3] == p_projection.columns[3];
	}
	constexpr bool operator!=(const Projection &p_projection) const { return !(*this == p_projection); }

	// The upper 3x4 part; the bottom row is dropped.
	explicit operator Transform3D() const;
	// "[X: (..), Y: (..), Z: (..), W: (..)]", the columns in the Vector4 text form.
	operator String() const;
};
